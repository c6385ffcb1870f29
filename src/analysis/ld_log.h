#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::analysis {

// One channel of a lap data log (.ld, the log MoTeC's i2 reads): its names, unit and samples at the
// log's rate. A float channel stores each value as a 32-bit float; a whole channel as a 16-bit integer
// of value * 10^decimals, so a reader gets value to within half of 10^-decimals.
struct LdChannel {
  enum class Type { kFloat32, kInt16 };

  std::string name;        // up to 31 characters
  std::string short_name;  // up to 7
  std::string unit;        // up to 11
  Type type = Type::kFloat32;
  int decimals = 0;  // kInt16 only
  std::vector<float> values;
};

// The log: who, what and where in its header blocks, and channels sampled at one fixed rate.
struct LdLog {
  std::string date;  // "13/12/2026"
  std::string time;  // "07:35:56"
  std::string driver;
  std::string vehicle;       // vehicle id: the simulator
  std::string vehicle_type;  // the simulator's version
  std::string venue;         // the track, by its length
  std::string event;
  std::string session;
  std::string short_comment;
  std::string comment;
  int rate_hz = 10;
  std::vector<LdChannel> channels;
};

// The byte layout, little-endian, for a reader of our own and for anyone checking a file:
//   file header at 0 (kLdHeaderSize bytes): u32 0x40 marker; u32 channel-list pointer at 8; u32 data
//   pointer at 12; u32 event pointer at 36; device block (u16 1, 0x4240, 15; u32 serial; "ADL"; u16
//   version 420; u16 0xADB0) at 64; u32 channel count at 86; date at 94 and time at 126 (16 characters
//   each); driver at 158, vehicle id at 222, venue at 350 (64 each); u32 0xD20822 at 1502; short comment
//   at 1572 (64).
//   event block (kLdEventSize): name 64, session 64, comment 1024, u16 venue pointer.
//   venue block (kLdVenueSize): name 64, 1034 reserved, u16 vehicle pointer.
//   vehicle block (kLdVehicleSize): id 64, 128 reserved, u32 weight, type 32, comment 32.
//   channel records (kLdChannelSize each), a doubly linked list: u32 previous, u32 next (0 ends it),
//   u32 data pointer, u32 sample count, u16 counter, u16 type class (7 float, 0 integer), u16 size in
//   bytes, u16 rate in Hz, i16 shift, i16 multiplier, i16 scale, i16 decimals, name 32, short name 8,
//   unit 12, 40 reserved. A sample's value is (raw / scale * 10^-decimals + shift) * multiplier.
//   then each channel's samples, one channel after another.
// Texts are Latin-1 (what they cannot hold becomes "?"), cut to their field and padded with zeros.
inline constexpr std::size_t kLdHeaderSize = 0x6E2;
inline constexpr std::size_t kLdEventSize = 1154;
inline constexpr std::size_t kLdVenueSize = 1100;
inline constexpr std::size_t kLdVehicleSize = 260;
inline constexpr std::size_t kLdChannelSize = 124;

std::vector<std::byte> LdFileBytes(const LdLog& log);

// A lap marker of the .ldx beside the log: where a lap ended, in seconds from the log's first sample.
struct LdxDetails {
  std::vector<double> lap_ends_s;
  int fastest_lap = 0;            // its number, 0 when none
  std::string fastest_time_text;  // "1:31.234"
};

std::string LdxText(const LdxDetails& details);

// Writes the bytes to `path` through a temporary file beside it, renamed into place once whole, so a
// crash leaves the old file or the new one. Throws std::runtime_error with the reason.
void WriteFileWhole(const std::filesystem::path& path, const void* data, std::size_t size);

}  // namespace velmora::analysis
