/*
 * Queues events as JSON bodies and posts them from a worker thread that the constructor starts.
 * Send appends under the mutex and wakes the worker. Work takes the entry due first, posts it
 * outside the lock, and puts it back with a later due time after a failure that may be retried.
 * The destructor sets stopping_, aborts the request under way and joins the worker. Failure and
 * recovery notes reach on_note_ from the worker thread, with the address reduced to its host.
 */
#include "alerts/webhook_alerts.h"

#include <algorithm>

#include "alerts/alert_settings.h"
#include "share/answer_rules.h"

namespace zarvo {
namespace {

// Beyond this, the oldest waiting event is dropped: a hook that is down
// for a day keeps memory bounded.
constexpr std::size_t kMaxPendingEvents = 200;

// The search goes on after the inserted text, so a replacement that holds `what` (the host inside
// the URL) is not rescanned endlessly.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

// host_ is made from url_, which is declared before it. The worker starts last, once every member
// it uses exists.
WebhookAlerts::WebhookAlerts(std::string url, const HttpClientFactory& make_client,
                             AlertNoteCallback on_note, WebhookAlertTiming timing)
    : url_(std::move(url)),
      host_(UrlHost(url_)),
      client_(make_client()),
      on_note_(std::move(on_note)),
      timing_(std::move(timing)) {
  worker_ = std::thread([this] { Work(); });
}

WebhookAlerts::~WebhookAlerts() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // stopping_ is set first, so the worker reads the aborted request as the stop and not as a
  // failure. The abort spares the join waiting out request_timeout.
  client_->Abort();
  wake_.notify_all();
  worker_.join();
}

void WebhookAlerts::Send(const AlertEvent& event) {
  {
    std::lock_guard lock(mutex_);
    // Erases the front entry, keeping at most kMaxPendingEvents waiting.
    if (pending_.size() >= kMaxPendingEvents) pending_.erase(pending_.begin());
    // A default due time lies in the past, so a new event is due at once.
    pending_.push_back({.body = AlertJson(event), .tries = 0, .due = {}});
  }
  wake_.notify_all();
}

// Example: for an address whose host is followed by "/x/tok", the whole address in a message
// becomes the host and any "/x/tok" left becomes "/...". A rest of one character, a lone "/", is
// kept.
std::string WebhookAlerts::WithoutAddress(std::string text) const {
  ReplaceAll(text, url_, host_);
  const std::size_t host_at = url_.find(host_);
  if (host_at != std::string::npos) {
    const std::string_view rest = std::string_view(url_).substr(host_at + host_.size());
    if (rest.size() > 1) ReplaceAll(text, rest, "/...");
  }
  return text;
}

std::string WebhookAlerts::Post(const Pending& pending, bool& final) {
  HttpRequest request;
  request.method = HttpRequest::Method::kPost;
  request.url = url_;
  request.content_type = "application/json";
  request.body = pending.body;
  request.timeout = timing_.request_timeout;
  const HttpAnswer answer = client_->Send(request);
  // With no answer at all, final stays false, so transport errors are retried.
  final = false;
  if (!answer.Answered()) return WithoutAddress(answer.error);
  if (answer.status >= 200 && answer.status < 300) return {};
  // Example: 404 is final; 408, 429, 500 and a 3xx are tried again.
  final =
      answer.status >= 400 && answer.status < 500 && answer.status != 408 && answer.status != 429;
  return WithoutAddress(AnswerText(answer));
}

void WebhookAlerts::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The iterator is used only while the lock is held; the entry is moved out before the unlock.
    const auto next = std::ranges::min_element(pending_, {}, &Pending::due);
    if (stopping_) return;
    if (next == pending_.end()) {
      wake_.wait(lock);
      continue;
    }
    if (next->due > std::chrono::steady_clock::now()) {
      // Send wakes this wait early, and the loop looks for the earliest due again.
      wake_.wait_until(lock, next->due);
      continue;
    }
    Pending pending = std::move(*next);
    pending_.erase(next);
    lock.unlock();
    bool final = false;
    const std::string failure = Post(pending, final);
    lock.lock();
    // The event is dropped and nothing is told.
    if (stopping_) return;  // the request was ended by the stop, no failure of the hook
    lock.unlock();
    ++pending.tries;
    // With the two default pauses: after try 1, again in 1 min; after try 2, in 4 min; after try
    // 3, dropped.
    const bool again = !failure.empty() && !final && pending.tries <= timing_.retry_pauses.size();
    // failing_ belongs to the worker alone, so the notes are sent without the lock held.
    if (!failure.empty() && !failing_) {
      on_note_("alerts to the web hook at " + host_ + " fail: " + failure +
               (final ? " (not tried again)" : "") + "; told once until they arrive again");
    } else if (failure.empty() && failing_) {
      on_note_("alerts reach the web hook at " + host_ + " again");
    }
    failing_ = !failure.empty();
    lock.lock();
    if (again) {
      // The pause after try n is retry_pauses[n - 1]; `again` ensures that index is in range.
      pending.due = std::chrono::steady_clock::now() + timing_.retry_pauses[pending.tries - 1];
      pending_.push_back(std::move(pending));
    }
  }
}

}  // namespace zarvo
