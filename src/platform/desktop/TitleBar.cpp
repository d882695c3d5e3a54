// The title bar a window draws itself where the compositor draws none: its title, its buttons, a drag that moves it.
// SPDX-License-Identifier: MIT
#include "Desktop.h"
#include "DesktopForTests.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>

#include "TitleBarSettings.h"
#include "WindowMenu.h"

namespace {

constexpr char kObjectName[] = "tappomat_title_bar";

// In the window's units, as Adwaita (GTK 3) draws the title bar GNOME gives a
// window that has no header bar of its own: 28 for the title and the buttons,
// 4 around them, a 1-unit line under them (37 in all with GNOME's fonts);
// round buttons 26 across, 6 apart; 12 on either side of the title; the top
// corners rounded with a radius of 8.
constexpr int kContentHeight = 28;
constexpr int kPadding = 4;
constexpr int kBottomLine = 1;
constexpr int kButtonSide = 26;
constexpr int kButtonGap = 6;
constexpr int kTitlePadding = 12;
constexpr qreal kCornerRadius = 8;
constexpr qreal kGlyphShare = 0.31; // of a button's side
constexpr qreal kGlyphPen = 1.5;
constexpr qreal kInactiveFade = 0.45;

// What a window asks of its frame.
constexpr Qt::WindowFlags kFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                        Qt::WindowContextHelpButtonHint | Qt::WindowFullscreenButtonHint;

enum class TPart { None, Title, Minimise, Maximise, Close };

std::optional<TButtonLayout> forcedLayout;

TButtonLayout CurrentLayout() { return forcedLayout ? *forcedLayout : DesktopButtonLayout(); }

// The bar's colours, from the window's: Adwaita's bar is a little darker than
// the window, with a light line along its top and a darker one under it; in
// the background it takes the window's own colour.
struct TBarColours {
    QColor top;
    QColor bottom;
    QColor highlight;
    QColor line;
};

TBarColours BarColours(const QPalette& palette, bool active)
{
    const QColor window = palette.color(QPalette::Window);
    const bool light = window.lightness() >= 128;
    QColor highlight(Qt::white);
    highlight.setAlphaF(light ? 0.8 : 0.07);
    if (!active)
        return {window, window, highlight, window.darker(light ? 116 : 135)};
    return {window.darker(110), window.darker(113), highlight, window.darker(light ? 129 : 160)};
}

// A rectangle with its top corners rounded.
QPainterPath TopRounded(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

class TTitleBar : public QWidget {
public:
    TTitleBar(QWidget& window, Qt::WindowFlags frameFlags) : QWidget(&window), frameFlags_(frameFlags)
    {
        setObjectName(QString::fromLatin1(kObjectName));
        // The window's own font is its contents'; the bar's is the desktop's.
        // Both it and the layout are read now, not in the middle of a paint.
        setFont(DesktopTitleFont());
        CurrentLayout();
        setMouseTracking(true);
        setGeometry(0, 0, window.width(), Height());
        window.installEventFilter(this);
        WatchTitleBarSettings(this, [this] { Refit(); });
    }

    // As high as the title needs, and never lower than GNOME's.
    int Height() const { return std::max(kContentHeight, fontMetrics().height()) + 2 * kPadding + kBottomLine; }

    TTitleButtons Buttons() const
    {
        const QWidget* w = window();
        const TTitleButtons usable = TitleButtonsFor(frameFlags_, w->minimumSize() != w->maximumSize());
        const TButtonLayout layout = CurrentLayout();
        const auto named = [&](TTitleButton button) {
            return std::count(layout.left.begin(), layout.left.end(), button) +
                       std::count(layout.right.begin(), layout.right.end(), button) > 0;
        };
        return {
            .minimise = usable.minimise && named(TTitleButton::Minimise),
            .maximise = usable.maximise && named(TTitleButton::Maximise),
            .close = usable.close && named(TTitleButton::Close),
        };
    }

    TTitleBarLayout Layout() const { return LayOutTitleBar(size(), Buttons(), CurrentLayout(), TitleWidth()); }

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
        const TBarColours colours = BarColours(palette(), active);
        const TTitleBarLayout layout = Layout();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool square = window()->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        const QPainterPath shape = TopRounded(QRectF(rect()), square ? 0 : kCornerRadius);
        // The window beneath has filled its corners too; they alone are
        // cleared, so that the desktop shows through them. Elsewhere the bar
        // lies over the window's fill, so that a row it only partly covers at
        // a fractional scale is no seam.
        // (To a unit past the right end: at a fractional scale the window's
        // last column of device pixels lies partly beyond it.)
        QPainterPath top;
        top.addRect(QRectF(0, 0, width() + 1, kCornerRadius));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(top.subtracted(shape), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, colours.top);
        fill.setColorAt(1, colours.bottom);
        painter.fillPath(shape, fill);

        // The lines along the top and the bottom are whole device pixels,
        // however the window is scaled.
        const qreal ratio = devicePixelRatioF();
        const qreal line = std::max<qreal>(1, std::round(ratio * kBottomLine)) / ratio;
        const qreal bottom = std::floor(height() * ratio) / ratio;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(QRectF(0, 0, width(), line), colours.highlight);
        painter.restore();
        painter.fillRect(QRectF(0, bottom - line, width(), line), colours.line);
        painter.setRenderHint(QPainter::Antialiasing);

        const QColor ink = active ? palette().color(QPalette::WindowText) : InactiveInk();
        painter.setPen(ink);
        painter.drawText(layout.title, Qt::AlignCenter,
                         Fitted(window()->windowTitle(), QFontMetricsF(painter.font(), this), layout.title.width()));

        DrawButton(painter, layout.minimise, TPart::Minimise, ink);
        DrawButton(painter, layout.maximise, TPart::Maximise, ink);
        DrawButton(painter, layout.close, TPart::Close, ink);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            // Anywhere on the bar, as on GNOME's own: the compositor's menu
            // for the window, where the pointer is.
            if (QWindow* handle = window()->windowHandle())
                AskForWindowMenu(*handle, mapTo(window(), event->position()));
            return;
        }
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

private:
    // The title's width in the face that paints it, up to the next whole
    // unit. (QFontMetrics rounds a width to the nearest: a title 131.3 units
    // wide, given a room of 131, was cut by the very measure that laid it
    // out.)
    int TitleWidth() const
    {
        return static_cast<int>(std::ceil(QFontMetricsF(font(), this).horizontalAdvance(window()->windowTitle())));
    }

    // The title whole where it fits the room, else cut to fit, as measured
    // in the painter's face.
    static QString Fitted(const QString& title, const QFontMetricsF& metrics, int room)
    {
        return metrics.horizontalAdvance(title) <= room ? title : metrics.elidedText(title, Qt::ElideRight, room);
    }

    // After the desktop has changed the layout or the font: the window grows
    // or shrinks by what the bar does.
    void Refit()
    {
        const int before = height();
        setFont(DesktopTitleFont());
        const int after = Height();
        if (after != before) {
            QWidget* w = window();
            QMargins margins = w->contentsMargins();
            margins.setTop(margins.top() + after - before);
            w->setContentsMargins(margins);
            setGeometry(0, 0, w->width(), after);
        }
        update();
    }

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
            painter.drawLine(QPointF(centre.x() - half, centre.y() + half),
                             QPointF(centre.x() + half, centre.y() + half));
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

const TTitleBar* BarOf(const QWidget& window) { return dynamic_cast<const TTitleBar*>(TitleBarOf(window)); }

} // namespace

TTitleButtons TitleButtonsFor(Qt::WindowFlags flags, bool resizable)
{
    return {
        .minimise = flags.testFlag(Qt::WindowMinimizeButtonHint),
        .maximise = flags.testFlag(Qt::WindowMaximizeButtonHint) && resizable,
        .close = flags.testFlag(Qt::WindowCloseButtonHint),
    };
}

void UseButtonLayout(std::optional<TButtonLayout> layout) { forcedLayout = std::move(layout); }

TTitleBarLayout LayOutTitleBar(QSize bar, TTitleButtons buttons, const TButtonLayout& layout, int titleWidth)
{
    TTitleBarLayout places;
    const auto placeOf = [&](TTitleButton button) -> std::pair<bool, QRect*> {
        switch (button) {
        case TTitleButton::Minimise:
            return {buttons.minimise, &places.minimise};
        case TTitleButton::Maximise:
            return {buttons.maximise, &places.maximise};
        case TTitleButton::Close:
            break;
        }
        return {buttons.close, &places.close};
    };
    const int content = std::max(0, bar.height() - 2 * kPadding - kBottomLine);
    const int side = std::min(kButtonSide, content);
    const int top = kPadding + (content - side) / 2;
    // Each end's buttons from that end inwards; `left` and `right` are where
    // the title's room begins and ends. On a bar too small for a button, it
    // and those after it at its end are left out rather than drawn past the
    // bar's end or over the other end's, where no click could reach them.
    int left = kPadding;
    int right = bar.width() - kPadding;
    for (const TTitleButton button : layout.left) {
        const auto [shown, place] = placeOf(button);
        if (!shown || !place->isNull())
            continue;
        if (side <= 0 || left + side > right)
            break;
        *place = QRect(left, top, side, side);
        left += side + kButtonGap;
    }
    for (auto button = layout.right.rbegin(); button != layout.right.rend(); ++button) {
        const auto [shown, place] = placeOf(*button);
        if (!shown || !place->isNull())
            continue;
        if (side <= 0 || right - side < left)
            break;
        *place = QRect(right - side, top, side, side);
        right -= side + kButtonGap;
    }
    // The title keeps the same room from both ends, so that it stays centred;
    // on a bar without that much room it has none, in the bar's middle.
    const int height = std::max(0, bar.height() - kBottomLine);
    const int reserved = std::min(std::max(left, bar.width() - right) + kTitlePadding, bar.width() / 2);
    places.title = QRect(reserved, 0, bar.width() - 2 * reserved, height);
    // A title too wide for that takes what room there is between the buttons,
    // as near the middle as it fits, as GTK's does.
    const int roomLeft = left + kTitlePadding, roomRight = right - kTitlePadding;
    if (titleWidth > places.title.width() && roomRight - roomLeft > places.title.width()) {
        const int width = std::min(titleWidth, roomRight - roomLeft);
        const int x = std::clamp((bar.width() - width) / 2, roomLeft, roomRight - width);
        places.title = QRect(x, 0, width, height);
    }
    return places;
}

void AddTitleBar(QWidget& window)
{
    if (!window.isWindow() || TitleBarOf(window))
        return;
    const Qt::WindowFlags frameFlags = window.windowFlags();
    // Without its frame's hints too: Qt gives a window that asks for a close
    // button its frame back.
    window.setWindowFlags((frameFlags & ~kFrameHints) | Qt::FramelessWindowHint);
    // A window with an alpha channel, for the bar's rounded corners; Qt still
    // fills it with its background colour, which the bar clears at the corners.
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_NoSystemBackground, false);
    auto* bar = new TTitleBar(window, frameFlags);
    NoteButtonPresses();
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
    const TTitleBar* bar = BarOf(window);
    return bar ? bar->Buttons() : TTitleButtons{};
}

TTitleBarLayout TitleBarLayoutOf(const QWidget& window)
{
    const TTitleBar* bar = BarOf(window);
    return bar ? bar->Layout() : TTitleBarLayout{};
}
