#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

namespace zarvo {

enum class LinkState { kStopped, kConnecting, kConnected, kRetrying };

// Pauses between connection attempts: the first after a failure, doubled
// after each further one up to the last. A connection that worked starts
// again from the first.
struct RetryPauses {
  std::chrono::milliseconds first{250};
  std::chrono::milliseconds last{4000};
};

// A connection to a TNC that hands over KISS bytes. It keeps trying until the
// TNC is there and reconnects when it goes away, with growing pauses. It is
// driven by the event loop alone: nothing waits and nothing polls.
class TncLink : public QObject {
  Q_OBJECT

 public:
  ~TncLink() override;

  void Start();
  void Stop();
  LinkState State() const { return state_; }
  // Where the link connects to, as the user wrote it ("127.0.0.1:8001").
  virtual QString Peer() const = 0;

 signals:
  // Only on a change of state; a failed retry while retrying is no change.
  void StateChanged(zarvo::LinkState state, const QString& note);
  void Received(const QByteArray& bytes);
  // The connection ended: a frame in flight is lost.
  void Lost();

 protected:
  TncLink(RetryPauses pauses, QObject* parent);

  // Begins an attempt, which ends in Opened() or Failed().
  virtual void Open() = 0;
  virtual void Close() = 0;

  void Opened();
  // The attempt failed or the open connection ended.
  void Failed(const QString& reason);

 private:
  void SetState(LinkState state, const QString& note);

  RetryPauses pauses_;
  std::chrono::milliseconds next_pause_;
  QTimer retry_timer_;
  LinkState state_ = LinkState::kStopped;
};

}  // namespace zarvo
