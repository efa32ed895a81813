/*
 * Removes one archived pass after asking the user. The archive is opened for writing, the pass
 * holding pass_start is found by rule, what would go is described in the question and, only on
 * Yes, removed. Every failure along the way returns its message as the status text, as does a pass
 * no longer present; nullopt comes back only when the user answers No.
 */
#include "commands/forget_pass.h"

#include <QFile>

#include "archive/archive_forget.h"

namespace zarvo {
namespace {

QString FromLocal(const std::string& text) { return QFile::decodeName(text.c_str()); }

}  // namespace

std::optional<QString> ForgetPass(const std::string& archive_path, UtcSeconds pass_start,
                                  const PassRule& rule, const CommandSeams& seams) {
  ArchiveOpening opening = Archive::Open(archive_path, ArchiveAccess::kWriteExisting);
  if (opening.error) return FromLocal(opening.error->Message());
  ArchiveForget forget(*opening.archive);
  const auto pass = forget.PassHolding(pass_start, rule);
  if (pass.error) return FromLocal(pass.error->Message());
  if (!pass.value) return QStringLiteral("The pass is no longer in the archive.");
  const ForgetChoice choice{.frames = *pass.value};
  const auto told = forget.WhatGoes(choice);
  if (told.error) return FromLocal(told.error->Message());

  const MessageRequest ask{
      .text = QStringLiteral("Remove from the archive ") + FromLocal(ForgetText(told.value)) +
              QStringLiteral("?\n\nOnly a log that holds them brings them back."),
      .title = QStringLiteral("Remove from archive"),
      .icon = MessageIcon::kWarning};
  // Seams whose ask_yes_no keeps its default answer No, so nothing is removed.
  if (!seams.ask_yes_no(ask)) return std::nullopt;
  const auto gone = forget.Forget(choice);
  if (gone.error) return FromLocal(gone.error->Message());
  // Short: the status line is one line.
  return QStringLiteral(
             "Removed from the archive: the pass of %1 UTC, %2 receptions and %3 frames.")
      .arg(QString::fromStdString(UtcStampText(*pass.value->from)))
      .arg(gone.value.receptions)
      .arg(gone.value.frames);
}

}  // namespace zarvo
