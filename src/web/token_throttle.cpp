/*
 * Counts wrong tokens per address: Wrong raises the count, Turn spaces judging times kTurn apart
 * once it reaches kFreeWrongTokens, and Forget drops quiet addresses.
 */
#include "web/token_throttle.h"

#include <algorithm>

namespace velmora::web {

TokenThrottle::time_point TokenThrottle::Turn(const asio::ip::address& address) {
  const auto entry = wrong_.find(address);
  const auto now = clock_.Now();
  if (entry == wrong_.end() || entry->second.count < kFreeWrongTokens) {
    return now;
  }
  // Three requests arriving together past the limit get now, now+1s and now+2s.
  const time_point turn = std::max(now, entry->second.next_turn);
  entry->second.next_turn = turn + kTurn;
  return turn;
}

void TokenThrottle::Wrong(const asio::ip::address& address) {
  WrongTokens& wrong = wrong_[address];
  ++wrong.count;
  wrong.last = clock_.Now();
}

void TokenThrottle::Forget() {
  const auto now = clock_.Now();
  std::erase_if(wrong_, [now](const auto& entry) { return now - entry.second.last > kForgetAfter; });
}

}  // namespace velmora::web
