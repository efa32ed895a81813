/*
 * Keeps a row in the delivery table for each reception queued for a destination, with a state of
 * waiting, delivered or refused. QueueBacklog adds a waiting row for every stamped reception that
 * the destination has no row for. Waiting hands out the waiting rows in reception-id order.
 * MarkDelivered and MarkRefused record the outcome, and RetryRefused puts refused rows back to
 * waiting. Counts, WaitingCount and BacklogOf only read. No method here deletes a row, so a
 * reception once queued for a destination is not queued for it again.
 */
#include "archive/delivery_queue.h"

#include "archive/reception_row.h"
#include "archive/sqlite_statement.h"

namespace zarvo {
namespace {

// These are the values stored in delivery.state. The SQL text below also writes 0 and 2 as
// literals, so these constants must keep their values.
constexpr int kWaiting = 0;
constexpr int kDelivered = 1;
constexpr int kRefused = 2;

// Receptions that a destination has no row for: its backlog.
constexpr std::string_view kNotQueued =
    "r.stamp_utc IS NOT NULL AND NOT EXISTS (SELECT 1 FROM delivery d WHERE d.destination = ?1 "
    "AND d.reception_id = r.id)";

}  // namespace

ArchiveResult<std::vector<QueuedReception>> DeliveryQueue::Waiting(std::string_view destination,
                                                                   int limit) const {
  // The last column counts receptions with the same stamp time and a smaller id, which gives each
  // reception its place among equal times: three receptions in one second get 0, 1 and 2.
  static const std::string kSql =
      "SELECT " + std::string(kReceptionColumns) +
      ", (SELECT count(*) FROM reception o WHERE o.stamp_utc = r.stamp_utc AND o.id < r.id) "
      "FROM delivery d, " +
      std::string(kReceptionTables) +
      " WHERE r.id = d.reception_id AND d.destination = ?1 AND d.state = 0 "
      "ORDER BY d.reception_id LIMIT ?2";
  ArchiveResult<std::vector<QueuedReception>> result;
  SqliteStatement waiting(archive_.Db(), kSql);
  if (!waiting.Prepared()) return {{}, archive_.Failed("read")};
  // Rows stay waiting until they are marked, so the same oldest batch of at most `limit` rows
  // comes back on each call until then.
  waiting.Bind(1, destination).Bind(2, limit);
  int step;
  while ((step = waiting.Step()) == SQLITE_ROW) {
    result.value.push_back(
        {ReceptionAt(waiting), static_cast<int>(waiting.Int(kReceptionColumnCount))});
  }
  if (step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  return result;
}

std::optional<FileError> DeliveryQueue::MarkDelivered(std::string_view destination,
                                                      std::span<const std::int64_t> reception_ids) {
  return Mark(destination, reception_ids, kDelivered, std::nullopt);
}

std::optional<FileError> DeliveryQueue::MarkRefused(std::string_view destination,
                                                    std::span<const std::int64_t> reception_ids,
                                                    std::string_view answer) {
  return Mark(destination, reception_ids, kRefused, answer);
}

std::optional<FileError> DeliveryQueue::Mark(std::string_view destination,
                                             std::span<const std::int64_t> reception_ids, int state,
                                             std::optional<std::string_view> answer) {
  sqlite3* db = archive_.Db();
  // All marks from one call share a transaction, which is committed only after every id has been
  // marked.
  WriteTransaction transaction(db);
  if (!transaction.Open()) return archive_.Failed("written");
  SqliteStatement mark(db,
                       "UPDATE delivery SET state = ?3, answer = ?4 "
                       "WHERE destination = ?1 AND reception_id = ?2");
  if (!mark.Prepared()) return archive_.Failed("written");
  for (const std::int64_t id : reception_ids) {
    // Delivered marks bind no answer, so ?4 stays NULL for them.
    const StatementUse use(mark);
    mark.Bind(1, destination).Bind(2, id).Bind(3, state);
    if (answer) mark.Bind(4, *answer);
    // An id that has no row for this destination changes nothing and is not treated as an error.
    if (mark.Step() != SQLITE_DONE) return archive_.Failed("written");
  }
  if (!transaction.Commit()) return archive_.Failed("written");
  return std::nullopt;
}

ArchiveResult<DeliveryCounts> DeliveryQueue::Counts(std::string_view destination) const {
  SqliteStatement counts(archive_.Db(),
                         "SELECT state, count(*) FROM delivery WHERE destination = ?1 "
                         "GROUP BY state");
  // The refusal with the highest reception id supplies last_refusal, which is left unset when
  // nothing was refused.
  SqliteStatement last(archive_.Db(),
                       "SELECT answer FROM delivery WHERE destination = ?1 AND state = 2 "
                       "ORDER BY reception_id DESC LIMIT 1");
  if (!counts.Prepared() || !last.Prepared()) return {{}, archive_.Failed("read")};
  DeliveryCounts result;
  counts.Bind(1, destination);
  int step;
  while ((step = counts.Step()) == SQLITE_ROW) {
    const long long count = counts.Int(1);
    // A state with no rows leaves its count at zero, and any other state value is ignored.
    switch (counts.Int(0)) {
      case kWaiting:
        result.waiting = count;
        break;
      case kDelivered:
        result.delivered = count;
        break;
      case kRefused:
        result.refused = count;
        break;
    }
  }
  if (step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  last.Bind(1, destination);
  step = last.Step();
  if (step == SQLITE_ROW) result.last_refusal = TextAt(last, 0);
  // Finding no row only means there was no refusal; only a failed step is an error.
  if (step != SQLITE_ROW && step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  return {std::move(result), {}};
}

ArchiveResult<long long> DeliveryQueue::WaitingCount(std::string_view destination) const {
  // The planner would rather walk every row of the destination.
  SqliteStatement waiting(archive_.Db(),
                          "SELECT count(*) FROM delivery INDEXED BY delivery_waiting "
                          "WHERE destination = ?1 AND state = 0");
  if (!waiting.Prepared()) return {{}, archive_.Failed("read")};
  waiting.Bind(1, destination);
  if (waiting.Step() != SQLITE_ROW) return {{}, archive_.Failed("read")};
  return {waiting.Int(0), {}};
}

ArchiveResult<Backlog> DeliveryQueue::BacklogOf(std::string_view destination) const {
  static const std::string kTotals =
      "SELECT count(*), min(r.stamp_utc), max(r.stamp_utc) FROM reception r WHERE " +
      std::string(kNotQueued);
  // A reception's sources are its own source_id plus any listed in reception_source. UNION gathers
  // both without duplicates, and the names come back sorted.
  static const std::string kSources =
      "SELECT name FROM source WHERE id IN (SELECT r.source_id FROM reception r WHERE " +
      std::string(kNotQueued) +
      " UNION SELECT rs.source_id FROM reception r JOIN reception_source rs "
      "ON rs.reception_id = r.id WHERE " +
      std::string(kNotQueued) + ") ORDER BY name";
  SqliteStatement totals(archive_.Db(), kTotals);
  SqliteStatement sources(archive_.Db(), kSources);
  if (!totals.Prepared() || !sources.Prepared()) return {{}, archive_.Failed("read")};
  totals.Bind(1, destination);
  if (totals.Step() != SQLITE_ROW) return {{}, archive_.Failed("read")};
  Backlog backlog{totals.Int(0), {}, TimeAt(totals, 1), TimeAt(totals, 2)};
  // Each copy of kNotQueued refers to ?1, so one bind covers all of them.
  sources.Bind(1, destination);
  int step;
  while ((step = sources.Step()) == SQLITE_ROW) backlog.sources.push_back(TextAt(sources, 0));
  if (step != SQLITE_DONE) return {{}, archive_.Failed("read")};
  return {std::move(backlog), {}};
}

ArchiveResult<long long> DeliveryQueue::RetryRefused(std::string_view destination) {
  sqlite3* db = archive_.Db();
  WriteTransaction transaction(db);
  if (!transaction.Open()) return {{}, archive_.Failed("written")};
  SqliteStatement retry(db,
                        "UPDATE delivery SET state = 0, answer = NULL "
                        "WHERE destination = ?1 AND state = 2");
  if (!retry.Prepared()) return {{}, archive_.Failed("written")};
  retry.Bind(1, destination);
  if (retry.Step() != SQLITE_DONE) return {{}, archive_.Failed("written")};
  // This is the number of rows the UPDATE changed, that is, the refusals put back to waiting.
  const long long queued = sqlite3_changes64(db);
  if (!transaction.Commit()) return {{}, archive_.Failed("written")};
  return {queued, {}};
}

ArchiveResult<long long> DeliveryQueue::QueueBacklog(std::string_view destination) {
  // NOT EXISTS skips receptions that already have a row for this destination in any state, so
  // calling this twice queues nothing new.
  static const std::string kSql =
      "INSERT INTO delivery(destination, reception_id, state) SELECT ?1, r.id, 0 "
      "FROM reception r WHERE " +
      std::string(kNotQueued) + " ORDER BY r.id";
  sqlite3* db = archive_.Db();
  WriteTransaction transaction(db);
  if (!transaction.Open()) return {{}, archive_.Failed("written")};
  SqliteStatement queue(db, kSql);
  if (!queue.Prepared()) return {{}, archive_.Failed("written")};
  queue.Bind(1, destination);
  if (queue.Step() != SQLITE_DONE) return {{}, archive_.Failed("written")};
  // Rows are inserted in reception-id order, the same order Waiting hands them out in; this value
  // is how many were queued.
  const long long queued = sqlite3_changes64(db);
  if (!transaction.Commit()) return {{}, archive_.Failed("written")};
  return {queued, {}};
}

}  // namespace zarvo
