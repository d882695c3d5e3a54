// An icon made only once something draws it or asks its sizes: an icon engine that makes the real icon on first use.
// SPDX-License-Identifier: MIT
#include "DeferredIcon.h"

#include <memory>
#include <utility>

#include <QIconEngine>

namespace {

class TDeferredIconEngine : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::function<QIcon()> make) : made_(std::make_shared<TMade>())
    {
        made_->make = std::move(make);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Qt 6.8 reworked its icons: from then on `size` comes in the
        // icon's own units, where earlier releases gave device pixels.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        return Icon().pixmap(size, scale, mode, state);
#else
        return Icon().pixmap(size / scale, scale, mode, state);
#endif
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("deferred"); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    TDeferredIconEngine(const TDeferredIconEngine& other) = default;

    // Shared by the copies, so that it is made once.
    struct TMade {
        std::function<QIcon()> make;
        QIcon icon;
    };

    const QIcon& Icon()
    {
        if (made_->make)
            made_->icon = std::exchange(made_->make, nullptr)();
        return made_->icon;
    }

    std::shared_ptr<TMade> made_;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make) { return QIcon(new TDeferredIconEngine(std::move(make))); }
