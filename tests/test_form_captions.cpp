/*
 * Checks that the captions on the application's forms fit their widgets once the font aliases are
 * installed. namedFontsResolveToMetricCompatibleOnes confirms that makeFont, given each family a
 * form names, resolves to the expected substitute at the requested pixel size and weight.
 * captionsFit shows one form per data row and walks its visible labels and buttons. cutShort
 * reports each caption that needs more room than its widget gives, and all of these are collected
 * into one failure. Every form comes from a single SignedInForms built over a fresh company
 * database in initTestCase.
 */
#include "app/FontAliases.h"
#include "articles/u_fArticole.h"
#include "declaration/u_fIntrastat.h"
#include "declaration/u_fIntrastatDetalii.h"
#include "shell/u_fMenuIntrastat.h"
#include "shell/u_frmLogin.h"
#include "support/Sandbox.h"
#include "support/SignedInForms.h"
#include "widgets/Appearance.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

#include <functional>

namespace {

// The text a widget draws, without the mnemonic marks.
QString shownText(QString text)
{
    // "&&" is a literal ampersand and a single "&" marks a mnemonic. Doubled ones are parked as
    // \x01 before single ones are removed, so "Save && &Close" becomes "Save & Close".
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// Where a caption is cut short, the part of it that does not show; empty when it fits.
QString cutShort(const QWidget* widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QString text = shownText(label->text());
        // Passing the label's alignment and word-wrap flag makes boundingRect lay the text out as
        // the label would; wrapped text then shows up as extra height rather than extra width.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        // contentsRect already leaves out the frame, and the label's margin is taken off each of
        // the four sides as well.
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const QRect needed = metrics.boundingRect(room, flags, text);
        // The caption counts as cut short if either dimension overflows, and the message reports
        // the needed size against the room available.
        if (needed.width() > room.width() || needed.height() > room.height())
            return QStringLiteral("\"%1\" needs %2x%3 in %4x%5").arg(text).arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
        return QString();
    }
    // Anything that is not a label is treated as a button; captionsFit passes only labels and
    // buttons here.
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool check = qobject_cast<const QCheckBox*>(button);
    // The style's contents rectangle excludes the check indicator for check boxes and the bevel
    // for push buttons, leaving only the room the text can use.
    const QRect room = button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
    // Button text is measured as a single line: its width is checked against the contents width,
    // and the font height against the whole button height.
    const int needed = metrics.horizontalAdvance(shownText(button->text()));
    if (needed > room.width() || metrics.height() > button->height())
        return QStringLiteral("\"%1\" needs %2 of %3").arg(shownText(button->text())).arg(needed).arg(room.width());
    return QString();
}

}  // namespace

// The forms' captions, laid out for the fonts the forms name, fit with the fonts that stand
// in for those where they are absent.
class FormCaptionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInForms> forms;

private slots:
    void initTestCase()
    {
        // As the start-up does: before any font is resolved.
        installFontAliases();
        // Built once for all the tests, so changes made by one data row, such as the signed-in
        // menu's labels, remain in place for the rows after it.
        forms = std::make_unique<SignedInForms>(sandbox::createCompanyDatabase());
    }

    void cleanupTestCase() { forms.reset(); }

    void namedFontsResolveToMetricCompatibleOnes_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<FontStyle>("style");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("Tahoma") << "Tahoma" << FontStyle::Regular << "Tahoma";
        QTest::newRow("Tahoma bold") << "Tahoma" << FontStyle::Bold << "Tahoma";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << FontStyle::Regular << "Tahoma";
        QTest::newRow("MS Sans Serif bold") << "MS Sans Serif" << FontStyle::Bold << "Tahoma";
        QTest::newRow("Segoe UI") << "Segoe UI" << FontStyle::Regular << "Open Sans";
        QTest::newRow("Segoe UI bold") << "Segoe UI" << FontStyle::Bold << "Open Sans";
    }

    void namedFontsResolveToMetricCompatibleOnes()
    {
        QFETCH(QString, named);
        QFETCH(FontStyle, style);
        QFETCH(QString, resolved);
        // Several pixel sizes are checked, and the exact size must come back, so a family that
        // resolves only at some sizes or scales the size fails.
        for (int pixels : {11, 12, 13, 16}) {
            const QFontInfo info(makeFont(named, pixels, style));
            QCOMPARE(info.family(), resolved);
            QCOMPARE(info.pixelSize(), pixels);
            QCOMPARE(info.bold(), style == FontStyle::Bold);
        }
    }

    void captionsFit_data()
    {
        // Each row stores a function rather than a widget, so the form is prepared only when its
        // row runs, after any earlier row has closed its own form.
        QTest::addColumn<std::function<QWidget*()>>("show");
        QTest::newRow("sign-in") << std::function<QWidget*()>([] { return static_cast<QWidget*>(frmLogin); });
        QTest::newRow("menu, signed out") << std::function<QWidget*()>([] { return static_cast<QWidget*>(fMenuIntrastat); });
        QTest::newRow("menu, signed in") << std::function<QWidget*()>([] {
            // Shows the signed-in panel and fills the database and user labels with long sample
            // values, so those labels are measured with text in them.
            fMenuIntrastat->PanelLogin->hide();
            fMenuIntrastat->PanelMenu->show();
            fMenuIntrastat->LabelDataBase->setText(QStringLiteral("company_database"));
            fMenuIntrastat->LabelUser->setText(QStringLiteral("User Ana Maria"));
            return static_cast<QWidget*>(fMenuIntrastat);
        });
        QTest::newRow("declaration") << std::function<QWidget*()>([] { return static_cast<QWidget*>(fIntrastat); });
        QTest::newRow("declaration settings") << std::function<QWidget*()>([] { return static_cast<QWidget*>(fIntrastatDetalii); });
        QTest::newRow("articles") << std::function<QWidget*()>([] { return static_cast<QWidget*>(fArticole); });
    }

    void captionsFit()
    {
        QFETCH(std::function<QWidget*()>, show);
        // Calls the row's function, not QWidget::show; the form is shown on the next line.
        QWidget* form = show();
        form->show();
        // Waiting for the window to be exposed lets the layouts give the widgets their final
        // geometry before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // BALVISTO_SCREENSHOTS names a folder that receives a picture of each form, to look at.
        const QString pictures = qEnvironmentVariable("BALVISTO_SCREENSHOTS");
        if (!pictures.isEmpty())
            QVERIFY(form->grab().save(pictures + u'/' + form->objectName() + u'-' + QTest::currentDataTag() + ".png"));

        QStringList cut;
        int captions = 0;
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(widget);
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            const QString text = label ? label->text() : button ? button->text() : QString();
            // isVisibleTo(form) also skips widgets inside a hidden panel, such as the login panel
            // in the signed-in menu row.
            if (text.isEmpty() || !widget->isVisibleTo(form))
                continue;
            ++captions;
            const QString shortfall = cutShort(widget);
            if (!shortfall.isEmpty())
                cut << widget->objectName() + u' ' + shortfall;
        }
        // Guards against a walk that finds no captions, which would otherwise pass without
        // checking anything.
        QVERIFY(captions > 0);
        // Every shortfall goes into one message, so a single run names all the captions that do
        // not fit.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Closed so that the next row starts with its own form only.
        form->close();
    }
};

QTEST_MAIN(FormCaptionsTest)
#include "test_form_captions.moc"
