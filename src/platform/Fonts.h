// Fonts: the faces that stand in for the layout's Windows font, and fonts sized in pixels.
#pragma once

class QWidget;

// Registers the installed faces to use where the layout's font isn't there.
// Call once, after the application object exists and before any window.
void SubstituteFonts();

// Gives `widget` its font at a character height of `pixels`, keeping the face.
void SetFontPixelHeight(QWidget& widget, int pixels);
