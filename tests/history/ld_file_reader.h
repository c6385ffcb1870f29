#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::history::test {

// A lap data log (.ld) read back by its byte layout alone: the file header, the event, venue and vehicle
// blocks it points to, and the linked list of channel records with each channel's samples turned into
// values by the channel's own scaling. Throws std::runtime_error on anything out of place (a pointer
// outside the file, a list whose back links disagree, an unknown data type).
struct LdChannelRead {
  std::string name;
  std::string short_name;
  std::string unit;
  int rate_hz = 0;
  int type_class = 0;  // 7 float, 0 integer
  int size = 0;        // bytes a sample
  int shift = 0, multiplier = 0, scale = 0, decimals = 0;
  std::vector<double> values;
};

struct LdFileRead {
  std::string date;
  std::string time;
  std::string driver;
  std::string vehicle;
  std::string venue;
  std::string short_comment;
  std::string event;
  std::string session;
  std::string comment;
  std::string venue_block_name;
  std::string vehicle_block_id;
  std::string vehicle_type;
  std::uint32_t channel_count = 0;
  std::vector<LdChannelRead> channels;
};

LdFileRead ReadLdFile(const std::filesystem::path& path);

}  // namespace velmora::history::test
