#include "live/limits_follower.h"

#include <utility>

namespace zarvo {

LimitsFollower::LimitsFollower(LimitsSource source, std::chrono::milliseconds look_every,
                               QObject* parent)
    : QObject(parent), source_(std::move(source)), watch_(source_.Path()) {
  if (source_.Path().empty()) return;
  // Polled rather than watched by inode: a file replaced by a rename is seen
  // too. Read once it has stayed the same for a look, not half written.
  look_.setInterval(look_every);
  connect(&look_, &QTimer::timeout, this, [this] {
    if (watch_.Changed()) {
      changed_ = true;
    } else if (std::exchange(changed_, false)) {
      Reload();
    }
  });
  look_.start();
}

void LimitsFollower::Reload() {
  watch_.Changed();  // what is read now is no news at the next look
  changed_ = false;
  emit Reloaded(source_.Read());
}

}  // namespace zarvo
