#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>

#include "web/relay_feed.h"

namespace velmora::cli {

// velmora-cli web --db FILE --session N: session N of a history file as the relay's feed. 0, or the exit
// status with what went wrong on `err`.
int OpenRecordedFeed(const std::filesystem::path& db, std::int64_t session,
                     std::unique_ptr<web::RelayFeed>& feed, std::ostream& err);

}  // namespace velmora::cli
