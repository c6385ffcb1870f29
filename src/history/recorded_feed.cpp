#include "history/recorded_feed.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "history/history_store.h"
#include "web/chart_history.h"
#include "web/view_state.h"
#include "web/viewer_server.h"

namespace velmora::history {

std::unique_ptr<RecordedFeed> RecordedFeed::Read(HistoryStore& store, std::int64_t session) {
  const auto summary = store.Session(session);
  if (!summary) {
    return nullptr;
  }
  const double duration_s = summary->duration_s;
  // Only the samples the page would show differently are applied: a lap's end, a new last lap time, and
  // one a chart point; a day-long session stays quick.
  const double period_s = std::max(web::ChartHistory::kLivePeriod_s,
                                   duration_s / static_cast<double>(web::ChartHistory::kSlots - 1));
  auto builder = std::make_unique<web::ViewBuilder>(period_s);
  bool first = true;
  TGameData previous{};
  double next_point_s = 0.0;
  TGameData last{};
  double last_s = 0.0;
  store.ForEachSample(session, 0.0, duration_s, [&](double time_s, const TGameData& record) {
    if (first || record.NombreTour != previous.NombreTour ||
        record.TempsDernierTour != previous.TempsDernierTour || time_s >= next_point_s) {
      builder->ApplyAt(record, time_s);
      previous = record;
      first = false;
      next_point_s = std::max(next_point_s, (std::floor(time_s / period_s) + 1.0) * period_s);
    }
    last = record;
    last_s = time_s;
    return true;
  });
  if (!first) {
    // The page ends where the session ends.
    builder->ApplyAt(last, last_s);
  }
  builder->SetStatus(web::FeedStatus::kRecorded);
  return std::unique_ptr<RecordedFeed>(new RecordedFeed(std::move(builder)));
}

RecordedFeed::RecordedFeed(std::unique_ptr<web::ViewBuilder> view) : view_(std::move(view)) {}

RecordedFeed::~RecordedFeed() = default;

void RecordedFeed::Serve(web::ViewerServer& viewers) {
  viewers.Publish(view_->State());
}

}  // namespace velmora::history
