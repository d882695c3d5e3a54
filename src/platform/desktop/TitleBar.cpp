// The title bar a window draws itself where the compositor draws none: its title, its buttons, a drag that moves it.
// SPDX-License-Identifier: MIT
#include "Desktop.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace {

constexpr char kObjectName[] = "tappomat_title_bar";

// In the window's units. The bar is as high as its title with room around
// it; the buttons are round, within the bar, with a little air between them.
constexpr int kTitlePadding = 8;
constexpr int kMinimumHeight = 30;
constexpr int kButtonInset = 4;
constexpr int kButtonGap = 6;
constexpr int kEndGap = 6;
constexpr qreal kGlyphShare = 0.34; // of a button's side
constexpr qreal kGlyphPen = 1.5;
constexpr qreal kInactiveFade = 0.45;

// What a window asks of its frame.
constexpr Qt::WindowFlags kFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                        Qt::WindowContextHelpButtonHint | Qt::WindowFullscreenButtonHint;

enum class TPart { None, Title, Minimise, Maximise, Close };

class TTitleBar : public QWidget {
public:
    TTitleBar(QWidget& window, Qt::WindowFlags frameFlags) : QWidget(&window), frameFlags_(frameFlags)
    {
        setObjectName(QString::fromLatin1(kObjectName));
        // The window's own font is the game's; the bar's is the desktop's.
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        setFont(titleFont);
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(0, 0, window.width(), Height());
        window.installEventFilter(this);
    }

    int Height() const { return std::max(kMinimumHeight, fontMetrics().height() + 2 * kTitlePadding); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent()) {
            switch (event->type()) {
            case QEvent::Resize:
                setGeometry(0, 0, parentWidget()->width(), Height());
                raise();
                break;
            case QEvent::WindowTitleChange:
            case QEvent::ActivationChange:
            case QEvent::WindowStateChange:
                update();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        const bool active = window()->isActiveWindow();
        const TTitleBarLayout layout = Layout();
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window).darker(active ? 112 : 104));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);

        const QColor ink = active ? palette().color(QPalette::WindowText) : InactiveInk();
        painter.setPen(ink);
        painter.drawText(layout.title, Qt::AlignCenter,
                         fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, layout.title.width()));

        painter.setRenderHint(QPainter::Antialiasing);
        DrawButton(painter, layout.minimise, TPart::Minimise, ink);
        DrawButton(painter, layout.maximise, TPart::Maximise, ink);
        DrawButton(painter, layout.close, TPart::Close, ink);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        pressed_ = PartAt(event->position().toPoint());
        if (pressed_ == TPart::Title) {
            pressed_ = TPart::None;
            // The compositor moves the window from here on, and keeps the
            // pointer until the button is let go.
            if (QWindow* handle = window()->windowHandle())
                handle->startSystemMove();
        }
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const TPart released = PartAt(event->position().toPoint());
        const TPart pressed = std::exchange(pressed_, TPart::None);
        update();
        if (released == pressed)
            Act(pressed);
    }

    void mouseMoveEvent(QMouseEvent* event) override { Hover(PartAt(event->position().toPoint())); }
    void leaveEvent(QEvent*) override { Hover(TPart::None); }

public:
    TTitleButtons Buttons() const
    {
        const QWidget* w = window();
        return TitleButtonsFor(frameFlags_, w->minimumSize() != w->maximumSize());
    }

private:
    TTitleBarLayout Layout() const { return LayOutTitleBar(size(), Buttons()); }

    TPart PartAt(QPoint point) const
    {
        const TTitleBarLayout layout = Layout();
        if (layout.minimise.contains(point))
            return TPart::Minimise;
        if (layout.maximise.contains(point))
            return TPart::Maximise;
        if (layout.close.contains(point))
            return TPart::Close;
        return rect().contains(point) ? TPart::Title : TPart::None;
    }

    void Act(TPart part)
    {
        QWidget* w = window();
        switch (part) {
        case TPart::Minimise:
            w->showMinimized();
            break;
        case TPart::Maximise:
            w->isMaximized() ? w->showNormal() : w->showMaximized();
            break;
        case TPart::Close:
            w->close();
            break;
        default:
            break;
        }
    }

    // A window in the background says so with a paler title, still readable:
    // part of the way from the text's colour towards the bar's.
    QColor InactiveInk() const
    {
        const QColor text = palette().color(QPalette::WindowText);
        const QColor fill = palette().color(QPalette::Window);
        const auto mix = [](qreal a, qreal b) { return a + (b - a) * kInactiveFade; };
        return QColor::fromRgbF(mix(text.redF(), fill.redF()), mix(text.greenF(), fill.greenF()),
                                mix(text.blueF(), fill.blueF()));
    }

    void Hover(TPart part)
    {
        if (part == TPart::Title)
            part = TPart::None;
        if (std::exchange(hovered_, part) != part)
            update();
    }

    void DrawButton(QPainter& painter, const QRect& place, TPart part, const QColor& ink) const
    {
        if (place.isEmpty())
            return;
        if (part == hovered_ || part == pressed_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Window).darker(part == pressed_ ? 135 : 122));
            painter.drawEllipse(place);
        }
        const QPointF centre = QRectF(place).center();
        const qreal half = place.width() * kGlyphShare / 2;
        painter.setPen(QPen(ink, kGlyphPen, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        switch (part) {
        case TPart::Minimise:
            painter.drawLine(QPointF(centre.x() - half, centre.y() + half), QPointF(centre.x() + half, centre.y() + half));
            break;
        case TPart::Maximise:
            painter.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
            break;
        case TPart::Close:
            painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
            painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
            break;
        default:
            break;
        }
    }

    const Qt::WindowFlags frameFlags_; // what the window asked of a frame before it had to do without
    TPart pressed_ = TPart::None;
    TPart hovered_ = TPart::None;
};

} // namespace

TTitleButtons TitleButtonsFor(Qt::WindowFlags flags, bool resizable)
{
    return {
        .minimise = flags.testFlag(Qt::WindowMinimizeButtonHint),
        .maximise = flags.testFlag(Qt::WindowMaximizeButtonHint) && resizable,
        .close = flags.testFlag(Qt::WindowCloseButtonHint),
    };
}

TTitleBarLayout LayOutTitleBar(QSize bar, TTitleButtons buttons)
{
    TTitleBarLayout layout;
    const int side = bar.height() - 2 * kButtonInset;
    int right = bar.width() - kEndGap;
    // From the right: close, then maximise, then minimise. On a bar too small
    // for a button, it and those after it are left out rather than drawn
    // past the bar's end, where no click could reach them.
    for (auto [shown, place] : {std::pair{buttons.close, &layout.close}, std::pair{buttons.maximise, &layout.maximise},
                                std::pair{buttons.minimise, &layout.minimise}}) {
        if (!shown)
            continue;
        if (side <= 0 || right - side < 0)
            break;
        *place = QRect(right - side, kButtonInset, side, side);
        right -= side + kButtonGap;
    }
    // The title keeps the same room from both ends, so that it stays centred;
    // on a bar without that much room it has none, in the bar's middle.
    const int reserved = std::min(bar.width() - right, bar.width() / 2);
    layout.title = QRect(reserved, 0, bar.width() - 2 * reserved, bar.height());
    return layout;
}

void AddTitleBar(QWidget& window)
{
    if (!window.isWindow() || TitleBarOf(window))
        return;
    const Qt::WindowFlags frameFlags = window.windowFlags();
    // Without its frame's hints too: Qt gives a window that asks for a close
    // button its frame back.
    window.setWindowFlags((frameFlags & ~kFrameHints) | Qt::FramelessWindowHint);
    auto* bar = new TTitleBar(window, frameFlags);
    // Whatever lays out the window lays it out below the bar.
    QMargins margins = window.contentsMargins();
    margins.setTop(margins.top() + bar->Height());
    window.setContentsMargins(margins);
}

QWidget* TitleBarOf(const QWidget& window)
{
    return window.findChild<QWidget*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
}

TTitleButtons TitleButtonsOf(const QWidget& window)
{
    const auto* bar = dynamic_cast<const TTitleBar*>(TitleBarOf(window));
    return bar ? bar->Buttons() : TTitleButtons{};
}
