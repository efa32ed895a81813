#include "ui/channel_grid.h"

#include <QMouseEvent>
#include <utility>

#include "ui/twips.h"
#include "ui/window_style.h"

namespace zarvo {
namespace {

constexpr int kColumns = 3;
constexpr std::array<int, kColumns> kOptionLeft{120, 3480, 6840};
constexpr std::array<int, kColumns> kValueLeft{2040, 5400, 8760};
constexpr std::array<int, kColumns> kUnitLeft{2880, 6240, 9600};

constexpr int RowTop(int channel) { return 240 + 240 * (channel / kColumns); }

// Channels whose unit label is captioned; the status and counter channels
// between them have none.
constexpr bool HasUnitCaption(int channel) {
  return channel <= 7 || (channel >= 13 && channel <= 27);
}

}  // namespace

ChannelGrid::ChannelGrid(QWidget* parent) : CaptionFrame(QStringLiteral("EPS"), parent) {
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  // Only the caption is grey; the controls inside set their own text colour.
  SetTextColor(*this, kGreyText);
  const QFont control_font = WindowFont(QStringLiteral("MS Sans Serif"), 8.25);

  for (int n = 0; n < kChannelCount; ++n) {
    const int column = n % kColumns;
    const int top = RowTop(n);
    const QString suffix = QStringLiteral("_%1").arg(n);
    const QString name = QString::fromUtf8(kChannels[n].name.data(), kChannels[n].name.size());

    auto* option = new QRadioButton(this);
    option->setObjectName(QStringLiteral("Option1") + suffix);
    option->setFont(control_font);
    SetTextColor(*option, DefaultTextColor());
    option->setGeometry(TwipsRect{kOptionLeft[column], top, 1815, 255}.ToPixels());
    option->setAccessibleName(name);
    option->installEventFilter(this);
    connect(option, &QRadioButton::clicked, this,
            [this, n] { emit ChannelClicked(n, std::exchange(ctrl_click_, false)); });
    Option1[n] = option;

    auto* value = new QLineEdit(this);
    value->setObjectName(QStringLiteral("Text1") + suffix);
    value->setFont(control_font);
    value->setReadOnly(true);
    value->setFocusPolicy(Qt::ClickFocus);
    value->setGeometry(TwipsRect{kValueLeft[column], top, 735, 285}.ToPixels());
    value->setTextMargins(0, 0, 0, 0);
    // The next row's box covers this one's lower edge, so the text sits at the top.
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value->setAccessibleName(name);
    SetBackground(*value, kWindowBackground);
    SetTextColor(*value, kChannels[n].grey_text ? kGreyText : DefaultTextColor());
    Text1[n] = value;

    auto* unit = new QLabel(this);
    unit->setObjectName(QStringLiteral("Label2") + suffix);
    unit->setFont(control_font);
    SetTextColor(*unit, DefaultTextColor());
    unit->setGeometry(TwipsRect{kUnitLeft[column], top, 375, 255}.ToPixels());
    Label2[n] = unit;
  }

  Label3 = new QLabel(QStringLiteral("OBC Time"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setFont(control_font);
  SetTextColor(*Label3, DefaultTextColor());
  Label3->setGeometry(TwipsRect{3720, 3000, 975, 255}.ToPixels());

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(WindowFont(QStringLiteral("MS Sans Serif"), 8.25, true));
  SetTextColor(*Label1, DefaultTextColor());
  Label1->setGeometry(TwipsRect{5400, 3000, 3375, 255}.ToPixels());
  Label1->setAccessibleName(QStringLiteral("OBC Time"));
}

void ChannelGrid::InitChannelLabels() {
  for (int n = 0; n < kChannelCount; ++n) {
    const Channel& channel = kChannels[n];
    Option1[n]->setText(QString::fromUtf8(channel.name.data(), channel.name.size()));
    if (HasUnitCaption(n))
      Label2[n]->setText(QString::fromUtf8(channel.unit.data(), channel.unit.size()));
  }
}

// A button's clicked signal carries no keyboard state, so the release that
// ends the click is looked at on its way to the button.
bool ChannelGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    ctrl_click_ = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ControlModifier);
  }
  return QGroupBox::eventFilter(watched, event);
}

void ChannelGrid::ClearValues() {
  for (QLineEdit* value : Text1) value->clear();
}

void ChannelGrid::Highlight(int channel) {
  for (int n = 0; n < kChannelCount; ++n) {
    SetBackground(*Text1[n], n == channel ? kSelectedValueBackground : kValueBackground);
    if (n != channel) {
      // Unchecking one button of an auto-exclusive group needs the group off.
      Option1[n]->setAutoExclusive(false);
      Option1[n]->setChecked(false);
      Option1[n]->setAutoExclusive(true);
    }
  }
}

}  // namespace zarvo
