/*
 * Turns a lap data log into one zero-filled byte buffer laid out as ld_log.h describes, builds the
 * .ldx marker text with pugixml, and saves bytes to disk through a temporary file. LdFileBytes
 * first derives every block's offset from the fixed block sizes and the channel count, then sizes
 * the buffer once. It fills the buffer through Bytes, which writes little-endian integers, raw
 * float bits and Latin-1 text at given offsets.
 */
#include "analysis/ld_log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <pugixml.hpp>

#include "text/number_text.h"

namespace velmora::analysis {
namespace {

// Writes into a caller's buffer by offset and never grows it, so the buffer must be sized first.
// Every write goes through at(), so a byte past the end throws std::out_of_range instead of
// overrunning.
class Bytes {
 public:
  explicit Bytes(std::vector<std::byte>& out) : out_(out) {}

  template <typename T>
  void Put(std::size_t at, T value) {
    // Little-endian whatever the host: byte by byte.
    using U = std::make_unsigned_t<T>;
    // Converting to the unsigned type first makes the right shifts logical, so a negative int16
    // such as -2 goes out as bytes FE FF.
    auto bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      out_.at(at + i) = static_cast<std::byte>(bits & 0xFF);
      bits = static_cast<U>(bits >> 8);
    }
  }
  void PutFloat(std::size_t at, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Put(at, bits);
  }
  void PutText(std::size_t at, std::size_t field, const std::string& utf8) {
    const std::string text = Latin1(utf8);
    // Copies at most `field` bytes and nothing beyond the text, so the rest of the field keeps the
    // buffer's zeros.
    for (std::size_t i = 0; i < field && i < text.size(); ++i) {
      out_.at(at + i) = static_cast<std::byte>(text[i]);
    }
  }

 private:
  // Fields hold one byte a character; a field is cut, not overrun, and keeps a closing zero.
  static std::string Latin1(const std::string& utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
        bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
      } else {
        // Any other non-ASCII character becomes a single "?", and its continuation bytes
        // (10xxxxxx) are skipped so it is not counted twice.
        bytes += '?';
        while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
          ++i;
        }
      }
    }
    return bytes;
  }

  std::vector<std::byte>& out_;
};

// A text field keeps room for its closing zero.
std::size_t Room(std::size_t field) {
  // Room(64) is 63, and the buffer starts zeroed, so the field's 64th byte stays the terminator.
  return field - 1;
}

std::int16_t Whole16(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  // A non-finite value becomes 0, and a finite one rounds to nearest and then clamps to int16. For
  // example, 3.14159 at 2 decimals gives 314, while 400 at 2 decimals (40000) gives 32767.
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

}  // namespace

std::vector<std::byte> LdFileBytes(const LdLog& log) {
  // Offsets follow from the fixed block sizes: event at 1762, venue at 2916, vehicle at 4016 and
  // channel records at 4276. With two channels, the data starts at 4276 + 2 × 124 = 4524.
  const std::size_t event_at = kLdHeaderSize;
  const std::size_t venue_at = event_at + kLdEventSize;
  const std::size_t vehicle_at = venue_at + kLdVenueSize;
  const std::size_t channels_at = vehicle_at + kLdVehicleSize;
  const std::size_t data_at = channels_at + log.channels.size() * kLdChannelSize;
  std::size_t size = data_at;
  for (const LdChannel& channel : log.channels) {
    size += channel.values.size() * (channel.type == LdChannel::Type::kFloat32 ? 4 : 2);
  }
  // Every offset, and the size itself, is stored as a u32, so the total is checked before anything
  // is allocated or narrowed.
  if (size > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("the log would be larger than the format's 4 GiB");
  }
  std::vector<std::byte> bytes(size);
  Bytes out(bytes);

  out.Put<std::uint32_t>(0, 0x40);
  out.Put<std::uint32_t>(8, log.channels.empty() ? 0 : static_cast<std::uint32_t>(channels_at));
  out.Put<std::uint32_t>(12, static_cast<std::uint32_t>(data_at));
  out.Put<std::uint32_t>(36, static_cast<std::uint32_t>(event_at));
  out.Put<std::uint16_t>(64, 1);
  out.Put<std::uint16_t>(66, 0x4240);
  out.Put<std::uint16_t>(68, 0xF);
  out.Put<std::uint32_t>(70, 0x1F44);
  out.PutText(74, 8, "ADL");
  out.Put<std::uint16_t>(82, 420);
  out.Put<std::uint16_t>(84, 0xADB0);
  out.Put<std::uint32_t>(86, static_cast<std::uint32_t>(log.channels.size()));
  out.PutText(94, Room(16), log.date);
  out.PutText(126, Room(16), log.time);
  out.PutText(158, Room(64), log.driver);
  out.PutText(222, Room(64), log.vehicle);
  out.PutText(350, Room(64), log.venue);
  out.Put<std::uint32_t>(1502, 0xD20822);
  out.PutText(1572, Room(64), log.short_comment);

  out.PutText(event_at, Room(64), log.event);
  out.PutText(event_at + 64, Room(64), log.session);
  out.PutText(event_at + 128, Room(1024), log.comment);
  // The block pointers here are u16. The venue block at 2916 and the vehicle block at 4016 both
  // fit.
  out.Put<std::uint16_t>(event_at + 1152, static_cast<std::uint16_t>(venue_at));

  out.PutText(venue_at, Room(64), log.venue);
  out.Put<std::uint16_t>(venue_at + 1098, static_cast<std::uint16_t>(vehicle_at));

  out.PutText(vehicle_at, Room(64), log.vehicle);
  out.PutText(vehicle_at + 196, Room(32), log.vehicle_type);

  std::size_t data = data_at;
  for (std::size_t i = 0; i < log.channels.size(); ++i) {
    const LdChannel& channel = log.channels[i];
    const bool real = channel.type == LdChannel::Type::kFloat32;
    const std::size_t at = channels_at + i * kLdChannelSize;
    // The first record's previous pointer and the last record's next pointer are 0, which ends the
    // doubly linked list in each direction.
    out.Put<std::uint32_t>(at, i == 0 ? 0 : static_cast<std::uint32_t>(at - kLdChannelSize));
    out.Put<std::uint32_t>(
        at + 4, i + 1 == log.channels.size() ? 0 : static_cast<std::uint32_t>(at + kLdChannelSize));
    // `data` advances with each sample written, so each channel's samples begin where the previous
    // channel's ended, in record order.
    out.Put<std::uint32_t>(at + 8, static_cast<std::uint32_t>(data));
    out.Put<std::uint32_t>(at + 12, static_cast<std::uint32_t>(channel.values.size()));
    out.Put<std::uint16_t>(at + 16, static_cast<std::uint16_t>(0x2EE1 + i));
    out.Put<std::uint16_t>(at + 18, real ? 7 : 0);
    out.Put<std::uint16_t>(at + 20, real ? 4 : 2);
    out.Put<std::uint16_t>(at + 22, static_cast<std::uint16_t>(std::clamp(log.rate_hz, 1, 65535)));
    out.Put<std::int16_t>(at + 24, 0);  // shift
    out.Put<std::int16_t>(at + 26, 1);  // multiplier
    out.Put<std::int16_t>(at + 28, 1);  // scale
    out.Put<std::int16_t>(at + 30, static_cast<std::int16_t>(real ? 0 : channel.decimals));
    out.PutText(at + 32, Room(32), channel.name);
    out.PutText(at + 64, Room(8), channel.short_name);
    out.PutText(at + 72, Room(12), channel.unit);
    // Used only by integer channels: 2 decimals gives a factor of 100, so 1.5 is stored as 150.
    const double factor = std::pow(10.0, channel.decimals);
    for (const float value : channel.values) {
      if (real) {
        out.PutFloat(data, value);
        data += 4;
      } else {
        out.Put<std::int16_t>(data, Whole16(static_cast<double>(value) * factor));
        data += 2;
      }
    }
  }
  return bytes;
}

std::string LdxText(const LdxDetails& details) {
  pugi::xml_document document;
  auto declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  auto root = document.append_child("LDXFile");
  root.append_attribute("Locale") = "English_United Kingdom.1252";
  root.append_attribute("DefaultLocale") = "C";
  root.append_attribute("Version") = "1.6";
  auto layers = root.append_child("Layers");
  auto layer = layers.append_child("Layer");
  auto group = layer.append_child("MarkerBlock").append_child("MarkerGroup");
  group.append_attribute("Name") = "Beacons";
  group.append_attribute("Index") = "3";
  for (std::size_t i = 0; i < details.lap_ends_s.size(); ++i) {
    auto marker = group.append_child("Marker");
    marker.append_attribute("Version") = "100";
    marker.append_attribute("ClassName") = "BCN";
    marker.append_attribute("Name") = ("Manual." + std::to_string(i + 1)).c_str();
    marker.append_attribute("Flags") = "77";
    // Microseconds, with a point whatever the locale of the program writing it.
    const auto time = text::PrecisionText(details.lap_ends_s[i] * 1e6, std::chars_format::fixed, 2);
    // A lap end of 91.234 s gives 91234000.00. When PrecisionText yields no text, the marker reads
    // 0.00.
    marker.append_attribute("Time") = time.value_or("0.00").c_str();
  }
  layer.append_child("RangeBlock");
  auto info = layers.append_child("Details");
  auto add = [&](const char* id, const std::string& value) {
    auto string = info.append_child("String");
    string.append_attribute("Id") = id;
    string.append_attribute("Value") = value.c_str();
  };
  add("Total Laps", std::to_string(details.lap_ends_s.size()));
  if (details.fastest_lap > 0) {
    add("Fastest Time", details.fastest_time_text);
    add("Fastest Lap", std::to_string(details.fastest_lap));
  }
  std::ostringstream text;
  document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  return text.str();
}

void WriteFileWhole(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::filesystem::path temporary = path;
  // The temporary sits beside the target, so log.ld is written first as log.ld.part in the same
  // directory.
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      throw std::runtime_error("cannot create " + temporary.string());
    }
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporary);
      throw std::runtime_error("cannot write " + temporary.string() + " (is the disk full?)");
    }
  }
  std::error_code error;
  // The error_code overload reports failure without throwing, so the temporary can be removed
  // before the exception. The rename replaces any existing file at `path`.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary);
    throw std::runtime_error("cannot put " + path.string() + " in place: " + error.message());
  }
}

}  // namespace velmora::analysis
