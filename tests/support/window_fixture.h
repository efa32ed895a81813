#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "commands/command_seams.h"
#include "support/kiss_log_builder.h"

namespace zarvo::testing {

// `seams` as a test sets them, the seams the commands call unasked made to
// answer at once and reach nothing outside the test: no log is chosen, no
// message is shown, no events are processed. A test sets the ones it watches.
inline CommandSeams QuietSeams(CommandSeams seams = {}) {
  if (!seams.choose_log_files) seams.choose_log_files = [] { return std::optional<QStringList>(); };
  if (!seams.show_message) seams.show_message = [](const MessageRequest&) {};
  if (!seams.process_pending_events) seams.process_pending_events = [] {};
  return seams;
}

// `folder` as the window takes its program's folder.
inline QString FolderText(const TempFolder& folder) {
  return QString::fromStdString(folder.path().string());
}

// The child of `parent` named `name`; a failure where there is none.
template <class T>
T* Find(const QObject& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name.toStdString();
  return child;
}

}  // namespace zarvo::testing
