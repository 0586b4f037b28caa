/*
 * Wraps the application's style in a proxy that changes only the password character, and gives one
 * line edit its own proxy while switching it to password echo.
 */
#include "widgets/PasswordBox.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

// The application's style, except for the character that hides the password.
class AsteriskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Every other hint falls through to the wrapped style, so the box otherwise looks like the
        // rest.
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void showAsAsterisks(QLineEdit* box)
{
    auto* style = new AsteriskStyle;
    // The box becomes the style's parent because setStyle does not take ownership; the style is
    // then deleted with the box.
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}
