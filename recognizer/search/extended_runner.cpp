// The extended search's runner: look-ahead on the pool, groups run here when the pool has not
// begun them, and the books kept in the order the attempts are taken up.
#include "recognizer/search/extended_runner.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kelvaro {

// Runs groups on the pool ahead of need, yet books their attempts as if they had run one after
// another. Launch starts the groups that fit the window, and their tasks write only to their own
// slots; Settle then walks the batch in order, waits for each slot or runs it itself, and passes
// every attempt it takes up through Admit and Account. The books are thus changed on the owner's
// thread alone. Slots are held by pointer so that tasks can keep their address while a batch is
// moved.
Batch ToBatch(std::vector<Group> groups) {
  Batch batch;
  batch.reserve(groups.size());
  for (Group& group : groups) {
    auto slot = std::make_unique<Slot>();
    slot->group = std::move(group);
    batch.push_back(std::move(slot));
  }
  return batch;
}

GroupRunner::GroupRunner(const AttemptContext& context, ExtendedHooks& hooks, SearchBooks& books,
                         PDF417& object, const ImageBuffer& pristine)
    : context_(context),
      hooks_(hooks),
      books_(books),
      object_(object),
      pristine_(pristine),
      window_(std::int64_t{pristine.stride} * pristine.height) {
  if (hooks.pool != nullptr) tasks_.emplace(hooks.pool);
}

void GroupRunner::Launch(Batch& batch, TaskSet::Urgency urgency) {
  if (!tasks_) return;
  for (const auto& owned : batch) {
    Slot* slot = owned.get();
    if (slot->launched || slot->ranHere) continue;
    const std::int64_t bytes = GroupBytes(slot->group.viewPixels, slot->group.copyWork > 0);
    // Stopping at the first group that does not fit keeps the start order; a smaller later group
    // may not overtake it. Settle calls again as shares come free.
    if (!window_.TryHold(bytes)) return;
    slot->launched = true;
    slot->task = tasks_->Add(
        [this, slot, bytes] {
          try {
            const auto object = std::make_unique<PDF417>();
            object->stop = StopMeter(context_.stop);
            const ReleaseOnExit release{object->image};
            RunGroup(
                slot->group, *object, context_, [this] { return !abandoned_; },
                [slot](AttemptRecord&& record) {
                  // Asked before the move, which may empty the record.
                  const bool read = Reads(record);
                  slot->attempts.push_back(std::move(record));
                  return read;
                });
          } catch (...) {
            slot->error = std::current_exception();
          }
          // The copy is let go before its bytes are freed, so the window does not admit a new
          // group while this one still holds its raster. Both steps also follow a failure, as the
          // exception was caught above.
          slot->group.copy.reset();
          window_.Free(bytes);
        },
        urgency);
  }
}

bool GroupRunner::Settle(Batch& batch, const std::function<void()>& settled, std::size_t first,
                         std::size_t last) {
  last = std::min(last, batch.size());
  if (tasks_) {
    for (std::size_t k = first; k < last; ++k) {
      if (batch[k]->launched) tasks_->Promote(batch[k]->task);
    }
  }
  for (std::size_t k = first; k < last; ++k) {
    const auto& slot = batch[k];
    Launch(batch, TaskSet::Urgency::kNow);
    if (!slot->launched) {
      // Keeps the next Launch from starting this group again, when its copy is already gone.
      slot->ranHere = true;
      // A pass may read sample bytes that it did not write: each group starts on cleared ones,
      // as in an object of its own on the pool, so no reading depends on the attempts before.
      object_.samples.ClearSamples();
      RunGroup(
          slot->group, object_, context_, [this] { return Admit(); },
          [this, orientation = slot->group.orientation](AttemptRecord&& record) {
            return Account(record, orientation);
          });
      slot->group.copy.reset();
    } else {
      tasks_->Wait(slot->task, true, context_.stop);
      // Thrown before the group's attempts are booked, so those it finished before failing are not
      // reported.
      if (slot->error) std::rethrow_exception(slot->error);
      for (AttemptRecord& record : slot->attempts) {
        if (!Admit() || Account(record, slot->group.orientation)) break;
      }
    }
    if (books_.outcome.recognized || books_.stopped) {
      // Nothing clears this flag, so the runner is finished once a symbol is read or the search is
      // cancelled.
      abandoned_ = true;
      return books_.outcome.recognized;
    }
    if (settled) settled();
  }
  return false;
}

bool GroupRunner::Admit() {
  if (hooks_.cancelled && hooks_.cancelled()) {
    books_.stopped = true;
    return false;
  }
  if (hooks_.progress) hooks_.progress();
  return true;
}

bool GroupRunner::Account(AttemptRecord& record, std::size_t orientation) {
  ExtendedAttemptReport& report = record.report;
  report.index = books_.index++;
  if (hooks_.budget != nullptr) hooks_.budget->Spend(record.work);
  const RasterTransform& transform = report.transform;
  if (Outlines(record)) {
    books_.outlined[orientation] = true;
    // A mirrored pass must not add to the set that decides which attempts it repeats.
    if (!transform.mirrored) {
      books_.outlinedAttempts[orientation].insert(
          KeyOf(transform, report.binarizer, report.threshold, report.rowStep));
    }
    // Only an outline in the plain copy's coordinates will do, because PlanRectified resamples
    // from that copy.
    if (!books_.outlineFound && transform.scale == 1 && !transform.rectified) {
      books_.outlineFound = true;
      books_.outline = record.outline;
    }
  }
  if (hooks_.report) hooks_.report(report);
  if (!Reads(record)) return false;
  books_.outcome = ReadOutcome(record, pristine_);
  return true;
}

}  // namespace kelvaro
