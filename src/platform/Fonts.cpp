// The layout's font on Linux: proportional Japanese Gothic faces in its place, sizes in pixels.
#include <QFont>
#include <QWidget>

#include "Fonts.h"

void SubstituteFonts()
{
    // Without these fontconfig would fall back to a fixed-width face, or to
    // one without Japanese glyphs. Proportional faces first: the layout's
    // captions were measured in one.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP")});
}

void SetFontPixelHeight(QWidget& widget, int pixels)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}
