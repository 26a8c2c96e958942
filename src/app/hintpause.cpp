#include "app/hintpause.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleHintReturn>

namespace {

// Answers the tooltip delay with the application's hint pause and leaves
// every other question to the platform's style.
class HintPauseStyle : public QProxyStyle {
public:
    int pause = 700;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return pause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

HintPauseStyle* InstalledStyle() {
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    auto* own = dynamic_cast<HintPauseStyle*>(style);
    if (!own) {
        own = new HintPauseStyle(); // the application takes it over
        QApplication::setStyle(own);
    }
    return own;
}

} // namespace

void SetHintPause(int ms) {
    InstalledStyle()->pause = ms;
}

int HintPause() {
    return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}
