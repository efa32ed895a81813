/*
 * Sends one destination's queue in batches and writes each answer to the archive before asking for
 * more. SendWaiting first writes any answer an earlier round could not record, then loops: it
 * reads up to batch_limit_ waiting receptions, hands them to Send, and ends the round on the first
 * false. Send may split a batch in halves, and Record turns each answer into a delivered or
 * refused state in the archive, or into the round's end. batch_limit_, refused_in_a_row_ and
 * unrecorded_ carry over from one round to the next of the same sender.
 */
#include "share/destination_sender.h"

#include <vector>

#include "share/answer_rules.h"
#include "share/hidden_password.h"

namespace zarvo {
namespace {

// The ids in batch order, as the queue's Mark calls take them.
std::vector<std::int64_t> IdsOf(std::span<const QueuedReception> batch) {
  std::vector<std::int64_t> ids;
  ids.reserve(batch.size());
  for (const QueuedReception& queued : batch) ids.push_back(queued.reception.id);
  return ids;
}

}  // namespace

// The position falls back to a default StationPosition when PositionOf gives none; batch_limit_
// starts at the kind's batch and only shrinks, after a 413.
DestinationSender::DestinationSender(Destination destination, StationSettings settings,
                                     Archive& archive, HttpClient& client)
    : destination_(destination),
      settings_(std::move(settings)),
      position_(PositionOf(settings_).value_or(StationPosition{})),
      queue_(archive),
      client_(client),
      batch_limit_(KindOf(destination).batch) {}

RoundResult DestinationSender::SendWaiting(const std::atomic<bool>& stop) {
  RoundResult result;
  // The kept answer is moved out first because Record sets unrecorded_ anew when writing fails
  // again; until it is written nothing new is sent, or its receptions would still look waiting and
  // go out twice.
  if (unrecorded_) {
    Unrecorded pending = std::move(*unrecorded_);
    unrecorded_.reset();
    if (!Record(std::move(pending.ids), pending.answer, result)) return result;
  }
  while (true) {
    // The stop flag is read between batches, before each read of the queue.
    if (stop) {
      result.end = RoundEnd::kStopped;
      return result;
    }
    const auto waiting =
        queue_.Waiting(DestinationKey(destination_), static_cast<int>(batch_limit_));
    if (waiting.error) {
      result.end = RoundEnd::kArchiveFailed;
      result.note = std::string(DestinationName(destination_)) + ": " + waiting.error->Message();
      return result;
    }
    if (waiting.value.empty()) {
      result.end = RoundEnd::kNothingWaiting;
      return result;
    }
    // Each pass reads the queue afresh, so the receptions the last Send recorded are no longer
    // among the waiting ones.
    if (!Send(waiting.value, stop, result)) return result;
  }
}

bool DestinationSender::Send(std::span<const QueuedReception> batch, const std::atomic<bool>& stop,
                             RoundResult& result) {
  const HttpRequest request = KindOf(destination_).request(batch, settings_, position_);
  // With stop set and no answer, the request is taken as cut short and nothing is recorded, so its
  // receptions stay waiting.
  const HttpAnswer answer = client_.Send(request);
  // A request ended by Stop is no news of the destination.
  if (stop && !answer.Answered()) {
    result.end = RoundEnd::kStopped;
    return false;
  }
  const AnswerMeaning meaning = MeaningOf(answer);
  // A batch that is refused, or too large, goes again in halves: the
  // receptions the destination takes are delivered, and only those it
  // refuses are kept as refused. Sent again, a point lands on itself.
  if (batch.size() > 1 && (meaning == AnswerMeaning::kRefused ||
                           (meaning == AnswerMeaning::kPause && answer.status == 413))) {
    // After a 413 the next batches are at most half this one: a batch of 50 sets batch_limit_ to
    // 25 and goes as 25 and 25, and a half answered with 413 again drops it to 12.
    if (answer.status == 413) batch_limit_ = batch.size() / 2;
    const std::size_t half = batch.size() / 2;
    // The && sends the second half only if the first did not end the round.
    return Send(batch.first(half), stop, result) && Send(batch.subspan(half), stop, result);
  }
  // Batches of one, and answers other than a refusal or a 413, are recorded whole.
  return Record(IdsOf(batch), answer, result);
}

bool DestinationSender::Record(std::vector<std::int64_t> ids, const HttpAnswer& answer,
                               RoundResult& result) {
  const std::string name(DestinationName(destination_));
  const std::string key(DestinationKey(destination_));
  // A server's words may repeat what it was sent; the password stays out of them.
  const std::string answer_text = WithoutPassword(AnswerText(answer), settings_.influx.password);
  std::optional<FileError> error;
  switch (MeaningOf(answer)) {
    case AnswerMeaning::kDelivered:
      error = queue_.MarkDelivered(key, ids);
      if (!error) {
        result.delivered += static_cast<long long>(ids.size());
        refused_in_a_row_ = 0;
      }
      break;
    case AnswerMeaning::kRefused:
      // refused_in_a_row_ counts receptions, not requests, and is reset only by a delivery: after
      // 19 refused receptions the next refusal pauses before anything is written, so its frames
      // stay waiting.
      if (refused_in_a_row_ + 1 >= kRefusalsInARowToPause) {
        result.end = RoundEnd::kPaused;
        result.note = "sharing with " + name +
                      " is paused: " + KindOf(destination_).address(settings_) + " refused " +
                      std::to_string(kRefusalsInARowToPause) + " frames in a row, the last with " +
                      answer_text + "; check the address in the station settings";
        return false;
      }
      error = queue_.MarkRefused(key, ids, answer_text);
      if (!error) {
        result.refused += static_cast<long long>(ids.size());
        result.last_refusal = answer_text;
        refused_in_a_row_ += static_cast<long long>(ids.size());
      }
      break;
    // A pause or a retry writes nothing, so the batch stays waiting and is the first read in the
    // next round.
    case AnswerMeaning::kPause:
      result.end = RoundEnd::kPaused;
      result.note = "sharing with " + name +
                    " is paused: " + KindOf(destination_).address(settings_) + " answered " +
                    answer_text +
                    "; mend the address, database, user or password in the station settings";
      return false;
    case AnswerMeaning::kRetry:
      result.end = RoundEnd::kRetryLater;
      result.note = name + " at " + KindOf(destination_).address(settings_) +
                    (answer.Answered() ? " answered " : " cannot be reached: ") + answer_text;
      return false;
  }
  if (error) {
    result.end = RoundEnd::kArchiveFailed;
    result.note = name + ": " + error->Message() + "; nothing more is sent until the answer to " +
                  std::to_string(ids.size()) + (ids.size() == 1 ? " frame is" : " frames is") +
                  " kept";
    // The answer is kept with its ids so that the next SendWaiting writes it before it sends
    // anything; the round's counts take it only once it is written.
    unrecorded_ = Unrecorded{std::move(ids), answer};
    return false;
  }
  return true;
}

}  // namespace zarvo
