#include "ui/channel_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <utility>

#include "decoder/grey_values.h"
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

// The width of the frame that marks the selected channel on a box out of
// limits, and of the dark edge that keeps it visible on amber.
constexpr int kSelectedFramePx = 2;

}  // namespace

// A value box: its text, and the background and text colours of its channel
// being selected, out of limits and stale.
class ValueBox : public QLineEdit {
 public:
  // `grey_reason`: why the channel's text is grey, or empty.
  ValueBox(QWidget* parent, const QColor& text_colour, const QString& grey_reason)
      : QLineEdit(parent), text_colour_(text_colour), grey_reason_(grey_reason) {
    Restyle();
  }

  void SetSelected(bool selected) {
    if (!plain_ && selected_ == selected) return;
    plain_ = false;
    selected_ = selected;
    Restyle();
  }
  // Called on every frame shown: does nothing while the state stays.
  void SetLimit(LimitState state, const QString& crossed) {
    if (state == state_ && crossed == crossed_) return;
    state_ = state;
    crossed_ = crossed;
    setAccessibleDescription(crossed.isEmpty() ? QString()
                                               : QString::fromLatin1(LimitStateName(state).data()) +
                                                     QStringLiteral(", ") + crossed);
    Restyle();
  }
  void SetStale(bool stale) {
    if (std::exchange(stale_, stale) != stale) Restyle();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    if (!selected_ || state_ == LimitState::kNormal) return;
    // The selection's light yellow as a frame inside a dark edge: a light
    // frame alone would not show on amber.
    QPainter painter(this);
    const QRect edge = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(ToQColor(kLimitText), 1));
    painter.drawRect(edge);
    painter.setPen(QPen(kSelectedValueBackground, kSelectedFramePx, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(edge).adjusted(1.5, 1.5, -1.5, -1.5));
  }

 private:
  void Restyle() {
    const std::optional<Rgb> limit = LimitBackground(state_);
    SetBackground(*this, limit       ? ToQColor(*limit)
                         : plain_    ? kWindowBackground
                         : selected_ ? kSelectedValueBackground
                                     : kValueBackground);
    // Black on amber and red in any case: grey on them could not be read.
    SetTextColor(*this, limit ? ToQColor(kLimitText) : stale_ ? kGreyText : text_colour_);
    // The limit crossed, then why the text is grey where it is.
    QStringList tip;
    if (!crossed_.isEmpty()) tip << crossed_;
    if (!limit && stale_) {
      tip << QString::fromUtf8(kStaleValuesReason.data(),
                               static_cast<qsizetype>(kStaleValuesReason.size()));
    } else if (!limit && !grey_reason_.isEmpty()) {
      tip << grey_reason_;
    }
    setToolTip(tip.join(QLatin1Char('\n')));
    update();
  }

  QColor text_colour_;
  QString grey_reason_;
  bool plain_ = true;  // the window's grey until a channel is first selected
  bool selected_ = false;
  bool stale_ = false;
  LimitState state_ = LimitState::kNormal;
  QString crossed_;
};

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

    const std::string_view grey_reason = GreyValueReason(n);
    auto* value = new ValueBox(
        this, kChannels[n].grey_text ? kGreyText : DefaultTextColor(),
        QString::fromUtf8(grey_reason.data(), static_cast<qsizetype>(grey_reason.size())));
    value->setObjectName(QStringLiteral("Text1") + suffix);
    value->setFont(control_font);
    value->setReadOnly(true);
    value->setFocusPolicy(Qt::ClickFocus);
    value->setGeometry(TwipsRect{kValueLeft[column], top, 735, 285}.ToPixels());
    value->setTextMargins(0, 0, 0, 0);
    // The next row's box covers this one's lower edge, so the text sits at the top.
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value->setAccessibleName(name);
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

void ChannelGrid::SetValueText(int channel, const QString& text) { Text1[channel]->setText(text); }

QString ChannelGrid::ValueText(int channel) const { return Text1[channel]->text(); }

void ChannelGrid::ClearValues() {
  for (QLineEdit* value : Text1) value->clear();
}

void ChannelGrid::SetLimitState(int channel, LimitState state, const QString& crossed) {
  Text1[channel]->SetLimit(state, crossed);
}

void ChannelGrid::SetStale(bool stale) {
  for (ValueBox* value : Text1) value->SetStale(stale);
  SetTextColor(*Label1, stale ? kGreyText : DefaultTextColor());
}

void ChannelGrid::Highlight(int channel) {
  for (int n = 0; n < kChannelCount; ++n) {
    Text1[n]->SetSelected(n == channel);
    if (n != channel) {
      // Unchecking one button of an auto-exclusive group needs the group off.
      Option1[n]->setAutoExclusive(false);
      Option1[n]->setChecked(false);
      Option1[n]->setAutoExclusive(true);
    }
  }
}

}  // namespace zarvo
