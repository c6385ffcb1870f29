/*
 * Parses an exported lap data log from its raw bytes. The whole file is loaded into a Reader,
 * which does bounds-checked little-endian reads and Latin-1 to UTF-8 text decoding. ReadLdFile
 * then takes the header fields at fixed offsets, follows the optional event, venue and vehicle
 * blocks through offsets stored in the file, and walks the linked list of channel records, turning
 * each channel's samples into values with that channel's own scaling. Any mismatch throws
 * std::runtime_error, which fails the test that called it.
 */
#include "ld_file_reader.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace velmora::history::test {
namespace {

class Reader {
 public:
  explicit Reader(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  // Tests size against the room left after at, rather than computing at + size, so a huge offset
  // taken from the file cannot wrap around and pass the check.
  void Need(std::size_t at, std::size_t size) const {
    if (at > bytes_.size() || size > bytes_.size() - at) {
      throw std::runtime_error("the log ends before byte " + std::to_string(at + size));
    }
  }
  std::uint64_t Unsigned(std::size_t at, std::size_t size) const {
    Need(at, size);
    std::uint64_t value = 0;
    // The last byte is shifted in first, which makes the value little-endian: the bytes 01 02 read
    // as 0x0201.
    for (std::size_t i = size; i-- > 0;) {
      value = (value << 8) | bytes_[at + i];
    }
    return value;
  }
  std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(Unsigned(at, 4)); }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Unsigned(at, 2)); }
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  float F32(std::size_t at) const {
    // The bits are assembled arithmetically, and memcpy then reinterprets them as a float without
    // breaking aliasing rules.
    const std::uint32_t bits = U32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A zero-padded Latin-1 text field, as UTF-8.
  std::string Text(std::size_t at, std::size_t field) const {
    // The text stops at the first zero byte or at the field's width. A byte from 0x80 up becomes
    // two UTF-8 bytes; for example, 0xE9 becomes C3 A9.
    Need(at, field);
    std::string text;
    for (std::size_t i = 0; i < field && bytes_[at + i] != 0; ++i) {
      const unsigned char c = bytes_[at + i];
      if (c < 0x80) {
        text += static_cast<char>(c);
      } else {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return text;
  }

 private:
  std::vector<unsigned char> bytes_;
};

}  // namespace

LdFileRead ReadLdFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open " + path.string());
  }
  // The file is read into memory once, and every later read is checked against its size.
  const Reader r(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
  // The file is refused on a wrong first word, before any offset stored in it is followed.
  if (r.U32(0) != 0x40) {
    throw std::runtime_error("no log marker at the start");
  }
  LdFileRead log;
  // These are the offsets of the first channel record, of the data area and of the event block; an
  // event offset of zero means there is no event block.
  const std::uint32_t meta_at = r.U32(8);
  const std::uint32_t data_at = r.U32(12);
  const std::uint32_t event_at = r.U32(36);
  log.channel_count = r.U32(86);
  log.date = r.Text(94, 16);
  log.time = r.Text(126, 16);
  log.driver = r.Text(158, 64);
  log.vehicle = r.Text(222, 64);
  log.venue = r.Text(350, 64);
  log.short_comment = r.Text(1572, 64);
  if (r.U32(1502) != 0xD20822) {
    throw std::runtime_error("no logging mark at 1502");
  }
  // The venue and vehicle blocks are reached only through the event block, each by a 16-bit
  // offset, and a zero offset leaves the fields after it empty.
  if (event_at != 0) {
    log.event = r.Text(event_at, 64);
    log.session = r.Text(event_at + 64, 64);
    log.comment = r.Text(event_at + 128, 1024);
    const std::uint16_t venue_at = r.U16(event_at + 1152);
    if (venue_at != 0) {
      log.venue_block_name = r.Text(venue_at, 64);
      const std::uint16_t vehicle_at = r.U16(venue_at + 1098);
      if (vehicle_at != 0) {
        log.vehicle_block_id = r.Text(vehicle_at, 64);
        log.vehicle_type = r.Text(vehicle_at + 196, 32);
      }
    }
  }
  // visited catches a next link that leads back into the list. previous must equal each record's
  // back link, and the first record's back link is expected to be zero.
  std::set<std::uint32_t> visited;
  std::uint32_t previous = 0;
  // Each record's next offset sits 4 bytes into the record, and a next offset of zero ends the
  // list.
  for (std::uint32_t at = meta_at; at != 0; at = r.U32(at + 4)) {
    if (!visited.insert(at).second) {
      throw std::runtime_error("the channel list runs in a circle");
    }
    if (r.U32(at) != previous) {
      throw std::runtime_error("a channel's back link does not point to the channel before it");
    }
    LdChannelRead channel;
    const std::uint32_t samples_at = r.U32(at + 8);
    const std::uint32_t count = r.U32(at + 12);
    channel.type_class = r.U16(at + 18);
    channel.size = r.U16(at + 20);
    channel.rate_hz = r.U16(at + 22);
    channel.shift = r.I16(at + 24);
    channel.multiplier = r.I16(at + 26);
    channel.scale = r.I16(at + 28);
    channel.decimals = r.I16(at + 30);
    channel.name = r.Text(at + 32, 32);
    channel.short_name = r.Text(at + 64, 8);
    channel.unit = r.Text(at + 72, 12);
    if (samples_at < data_at) {
      throw std::runtime_error(channel.name + ": its samples lie before the data");
    }
    // Every raw value is divided by the scale, so a scale of zero is refused before any sample is
    // read.
    if (channel.scale == 0) {
      throw std::runtime_error(channel.name + ": scale 0");
    }
    // The whole sample block is checked once, before the loop. count and size are widened to
    // size_t so that their product cannot overflow 32 bits.
    r.Need(samples_at, static_cast<std::size_t>(count) * static_cast<std::size_t>(channel.size));
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t sample_at = samples_at + static_cast<std::size_t>(i) * channel.size;
      double raw = 0.0;
      // Only three kinds of sample are known: 4-byte floats and 2- or 4-byte integers. Any other
      // pairing of class and size throws.
      if (channel.type_class == 7 && channel.size == 4) {
        raw = r.F32(sample_at);
      } else if (channel.type_class == 0 && channel.size == 2) {
        raw = r.I16(sample_at);
      } else if (channel.type_class == 0 && channel.size == 4) {
        raw = static_cast<std::int32_t>(r.U32(sample_at));
      } else {
        throw std::runtime_error(channel.name + ": unknown data type");
      }
      // Each value is (raw / scale * 10^-decimals + shift) * multiplier. For example, raw 12345
      // with scale 1, decimals 2, shift 0 and multiplier 1 gives 123.45.
      channel.values.push_back((raw / channel.scale * std::pow(10.0, -channel.decimals) + channel.shift) *
                               channel.multiplier);
    }
    log.channels.push_back(std::move(channel));
    // This record's offset is what the next record's back link must equal.
    previous = at;
  }
  return log;
}

}  // namespace velmora::history::test
