// The desktop's settings for title bars: GNOME's button layout and title font, read through the settings portal.
// SPDX-License-Identifier: MIT
#include "TitleBarSettings.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include "Desktop.h"
#include "DesktopForTests.h"
#include "Portal.h"

namespace {

const QString kWindowManager = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString kInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kButtonLayoutKey = QStringLiteral("button-layout");
const QString kTitleFontKey = QStringLiteral("titlebar-font");
const QString kInterfaceFontKey = QStringLiteral("font-name");

std::optional<QString> AString(const std::optional<QVariant>& value)
{
    if (!value || value->metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value->toString();
}

// Those who follow the settings, each while its context lives.
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> followers;

void TellFollowers()
{
    std::erase_if(followers, [](const auto& follower) { return follower.first.isNull(); });
    const auto told = followers; // one of them may add another
    for (const auto& [context, changed] : told)
        if (context)
            changed();
}

// A setting of the desktop's, read once when first wanted, then kept as the
// portal tells of its changes. Where the portal answers that first read too
// late, its answer is taken when it comes, unless a change has come first.
struct TSetting {
    TSetting(const QString& ns_, const QString& key_) : ns(ns_), key(key_) {}

    const QString& ns;
    const QString& key;
    bool read = false;
    int news = 0; // reads and changes so far: a late answer to an earlier read is passed over
    std::optional<QString> value;

    const std::optional<QString>& Value()
    {
        if (!read) {
            read = true;
            const int asked = ++news;
            value = AString(ReadDesktopSettingOrLater(ns, key, qApp, [this, asked](const QVariant& answer) {
                if (news != asked)
                    return;
                const std::optional<QString> before = value;
                Take(answer);
                if (value != before)
                    TellFollowers();
            }));
        }
        return value;
    }

    void Take(const QVariant& changed)
    {
        value = AString(changed);
        read = true;
        ++news;
    }
};

TSetting buttonLayout{kWindowManager, kButtonLayoutKey};
TSetting titleFont{kWindowManager, kTitleFontKey};
TSetting interfaceFont{kInterface, kInterfaceFontKey};

std::optional<TTitleButton> ButtonNamed(QStringView name)
{
    if (name == u"minimize")
        return TTitleButton::Minimise;
    if (name == u"maximize")
        return TTitleButton::Maximise;
    if (name == u"close")
        return TTitleButton::Close;
    return std::nullopt;
}

// Pango's style words, each with what it does to a QFont. Words it knows
// that a QFont has no room for (gravities, the rarer capitals) stay out, and
// so end the family's name as any other word does.
struct TStyleWord {
    const char16_t* word;
    void (*apply)(QFont& font);
};

template <int Weight>
void SetWeight(QFont& font)
{
    font.setWeight(static_cast<QFont::Weight>(Weight));
}
template <QFont::Style Style>
void SetStyle(QFont& font)
{
    font.setStyle(Style);
}
template <int Stretch>
void SetStretch(QFont& font)
{
    font.setStretch(Stretch);
}

constexpr auto kStyleWords = std::to_array<TStyleWord>({
    {u"normal", [](QFont&) {}},
    {u"roman", SetStyle<QFont::StyleNormal>},
    {u"italic", SetStyle<QFont::StyleItalic>},
    {u"oblique", SetStyle<QFont::StyleOblique>},
    {u"small-caps", [](QFont& font) { font.setCapitalization(QFont::SmallCaps); }},
    {u"thin", SetWeight<100>},
    {u"ultra-light", SetWeight<200>},
    {u"extra-light", SetWeight<200>},
    {u"light", SetWeight<300>},
    {u"semi-light", SetWeight<350>},
    {u"demi-light", SetWeight<350>},
    {u"book", SetWeight<380>},
    {u"regular", SetWeight<400>},
    {u"medium", SetWeight<500>},
    {u"semi-bold", SetWeight<600>},
    {u"demi-bold", SetWeight<600>},
    {u"bold", SetWeight<700>},
    {u"ultra-bold", SetWeight<800>},
    {u"extra-bold", SetWeight<800>},
    {u"heavy", SetWeight<900>},
    {u"black", SetWeight<900>},
    {u"ultra-heavy", SetWeight<1000>},
    {u"ultra-black", SetWeight<1000>},
    {u"extra-black", SetWeight<1000>},
    {u"ultra-condensed", SetStretch<QFont::UltraCondensed>},
    {u"extra-condensed", SetStretch<QFont::ExtraCondensed>},
    {u"condensed", SetStretch<QFont::Condensed>},
    {u"semi-condensed", SetStretch<QFont::SemiCondensed>},
    {u"semi-expanded", SetStretch<QFont::SemiExpanded>},
    {u"expanded", SetStretch<QFont::Expanded>},
    {u"extra-expanded", SetStretch<QFont::ExtraExpanded>},
    {u"ultra-expanded", SetStretch<QFont::UltraExpanded>},
});

const TStyleWord* StyleWord(QStringView word)
{
    const auto found = std::find_if(kStyleWords.begin(), kStyleWords.end(), [&](const TStyleWord& style) {
        return word.compare(QStringView(style.word), Qt::CaseInsensitive) == 0;
    });
    return found == kStyleWords.end() ? nullptr : &*found;
}

} // namespace

TButtonLayout ParseButtonLayout(QStringView setting)
{
    TButtonLayout layout;
    const qsizetype colon = setting.indexOf(u':');
    const std::pair<QStringView, std::vector<TTitleButton>*> sides[] = {
        {colon < 0 ? setting : setting.left(colon), &layout.left},
        {colon < 0 ? QStringView() : setting.mid(colon + 1), &layout.right},
    };
    for (const auto& [names, side] : sides) {
        for (const QStringView name : names.split(u',')) {
            const std::optional<TTitleButton> button = ButtonNamed(name.trimmed());
            if (!button || std::count(layout.left.begin(), layout.left.end(), *button) ||
                std::count(layout.right.begin(), layout.right.end(), *button))
                continue;
            side->push_back(*button);
        }
    }
    return layout;
}

TButtonLayout DesktopButtonLayout()
{
    const std::optional<QString>& setting = buttonLayout.Value();
    return ParseButtonLayout(setting ? QStringView(*setting) : u"appmenu:close");
}

std::optional<QFont> ParseDesktopFont(QStringView name)
{
    // From the end: the size, then style words, and the families before them.
    QList<QStringView> words = name.split(u' ', Qt::SkipEmptyParts);
    QFont font = QApplication::font();
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    font.setCapitalization(QFont::MixedCase);
    if (!words.isEmpty()) {
        QStringView size = words.last();
        const bool pixels = size.endsWith(u"px");
        if (pixels)
            size.chop(2);
        bool number = false;
        const double value = size.toDouble(&number);
        if (number && value > 0) {
            pixels ? font.setPixelSize(std::max(1, qRound(value))) : font.setPointSizeF(value);
            words.removeLast();
        }
    }
    std::vector<const TStyleWord*> styles;
    while (!words.isEmpty()) {
        const TStyleWord* style = StyleWord(words.last());
        if (!style)
            break;
        styles.push_back(style);
        words.removeLast();
    }
    QStringList families;
    // The words left are views into the name: the families run up to the last one's end.
    const QStringView familyList = words.isEmpty() ? QStringView() : name.left(words.last().end() - name.begin());
    for (const QStringView family : familyList.split(u','))
        if (!family.trimmed().isEmpty())
            families.append(family.trimmed().toString());
    if (families.isEmpty())
        return std::nullopt;
    font.setFamilies(families);
    // In the order written, so that a later word wins, as in Pango.
    for (auto style = styles.rbegin(); style != styles.rend(); ++style)
        (*style)->apply(font);
    return font;
}

QFont DesktopTitleFont()
{
    if (const std::optional<QString>& title = titleFont.Value())
        if (const std::optional<QFont> font = ParseDesktopFont(*title))
            return *font;
    std::optional<QFont> font;
    if (const std::optional<QString>& interface = interfaceFont.Value())
        font = ParseDesktopFont(*interface);
    if (!font)
        font = QApplication::font();
    font->setBold(true);
    return *font;
}

void WatchTitleBarSettings(QObject* context, std::function<void()> changed)
{
    for (TSetting* setting : {&buttonLayout, &titleFont, &interfaceFont}) {
        WatchDesktopSetting(setting->ns, setting->key, context, [setting, changed](const QVariant& value) {
            setting->Take(value);
            changed();
        });
    }
    followers.emplace_back(context, std::move(changed));
}

void ReadTitleBarSettingsAgain()
{
    for (TSetting* setting : {&buttonLayout, &titleFont, &interfaceFont}) {
        setting->read = false;
        ++setting->news;
    }
}
