// The program's own pictures, drawn in code: the toolbar buttons, the popup
// item images, the card, its banner and the telephone.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace pictures {

// Toolbar buttons (32 x 28).
QPixmap AddPicture();
QPixmap EditPicture();
QPixmap DeletePicture();
QPixmap OptionsPicture();
QPixmap SearchPicture();
QPixmap SupportPicture();

// Popup item images (16 x 16).
QIcon ManageListsImage();
QIcon PreferencesImage();
QIcon DialImage();
QIcon ReverseLookupImage();
QIcon AdvancedSearchImage();
QIcon AboutImage();
QIcon HomePageImage();
QIcon EmailImage();

// The card behind the field labels, its banner and the telephone (40 x 27).
QPixmap CardPicture(int width, int height);
QPixmap BannerPicture(int width, int height);
QPixmap TelephonePicture();
// The window's icon, drawn at every size of the desktop's icon themes:
// 16, 32, 48, 64, 128 and 256 pixels.
QIcon ApplicationIcon();

} // namespace pictures
