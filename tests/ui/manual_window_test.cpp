// Help → Manual: the user's guide of the README, pictures included, built
// into the program.
#include "ui/manual_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTextBrowser>
#include <QUrl>

namespace zarvo {
namespace {

// Opens the window through ShowManualWindow with an empty QPointer and no parent, then reads the
// plain text of the browser it finds by object name.
TEST(ManualWindow, ShowsTheUsersGuideOfTheReadmeWithItsPictures) {
  QPointer<ManualWindow> instance;
  ManualWindow* window = ShowManualWindow(instance, nullptr);
  auto* text = window->findChild<QTextBrowser*>(QStringLiteral("ManualText"));
  ASSERT_NE(text, nullptr);
  const QString shown = text->toPlainText();

  // Each of these user-guide headings must appear; the streamed heading names any that is missing.
  for (const char* heading : {"Opening files", "Health limits", "The station archive", "History"}) {
    EXPECT_TRUE(shown.contains(QString::fromUtf8(heading))) << heading;
  }
  // How to build it and where the code lives are for developers.
  EXPECT_FALSE(shown.contains(QStringLiteral("Two commands")));
  // A source path is another developer-only passage that must be left out.
  EXPECT_FALSE(shown.contains(QStringLiteral("src/decoder")));
  // The screenshot must be among the document's image resources; a null QImage would mean it was
  // not loaded.
  const QVariant picture = text->document()->resource(
      QTextDocument::ImageResource, QUrl(QStringLiteral("docs/screenshot-live.png")));
  EXPECT_FALSE(picture.value<QImage>().isNull());
  window->close();
}

// ManualPart keeps only what lies between the start and end marks. The second row has no marks,
// and the third has the end mark before the start; both must come back unchanged.
TEST(ManualPart, TakesWhatLiesBetweenTheMarksOrTheWholeText) {
  const QString start =
      QStringLiteral("<!-- Help → Manual in the window shows from here to the mark. -->\n");
  const QString end = QStringLiteral("<!-- End of what Help → Manual shows. -->\n");
  struct Case {
    QString readme;
    QString want;
  };
  const Case cases[] = {
      {"# Title\n" + start + "## Guide\ntext\n" + end + "## Folders\n", "## Guide\ntext\n"},
      {"# Title\n## Guide\n", "# Title\n## Guide\n"},
      {"# Title\n" + end + start + "## Guide\n", "# Title\n" + end + start + "## Guide\n"},
  };
  // The README of a failing row is streamed, so the output shows which case broke.
  for (const Case& row : cases) EXPECT_EQ(ManualPart(row.readme), row.want) << row.readme.toStdString();
}

}  // namespace
}  // namespace zarvo
