#include "app/Application.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "app/Exception.h"
#include "app/MessageBox.h"
#include "app/FontAliases.h"

#include <QApplication>
#include <QFileInfo>

#include <cxxabi.h>
#include <dlfcn.h>

#include <csignal>
#include <cstdlib>
#include <memory>

Application& Application::instance()
{
    static Application application;
    return application;
}

void Application::adoptWindow(QWidget* window)
{
    auto* form = dynamic_cast<Form*>(window);
    if (form && !mainForm_) {
        mainForm_ = form;
        form->setMainForm(true);
    } else if (mainForm_) {
        window->setParent(mainForm_, window->windowFlags());
    }
}

void Application::destroyObjects()
{
    mainForm_ = nullptr;
    while (!destroyers_.empty()) {
        const auto destroy = std::move(destroyers_.back());
        destroyers_.pop_back();
        destroy();
    }
}

QString startupErrorText(const QString& className, const QString& module, quintptr offset, const QString& message)
{
    const int digits = offset > 0xFFFFFFFFu ? 16 : 8;
    const QString address = QStringLiteral("%1").arg(offset, digits, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5\n")
        .arg(className, module, address, message, message.endsWith(u'.') ? QString() : QStringLiteral("."));
}

namespace {

// Class name of the error being handled; call only inside a catch block.
QString currentExceptionClassName()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return QString();
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 ? demangled : type->name());
    std::free(demangled);
    return name;
}

// Shows the error being handled; call only inside a catch block. The code address named is
// the catch site's (this function's caller), as an offset into the module that holds it.
[[gnu::noinline]] void showStartupError()
{
    const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
    Dl_info where{};
    const bool found = dladdr(caller, &where) != 0 && where.dli_fname && *where.dli_fname;
    const QString module = QFileInfo(found ? QString::fromLocal8Bit(where.dli_fname) : executablePath()).fileName();
    const quintptr offset = found ? quintptr(caller) - quintptr(where.dli_fbase) : quintptr(caller);
    messagebox::showError(QStringLiteral("Application Error"),
                          startupErrorText(currentExceptionClassName(), module, offset,
                                           exceptionMessage(std::current_exception())));
}

}  // namespace

int runApplication(int& argc, char** argv, const std::vector<std::function<void()>>& creationSteps)
{
    // Beyond a file size limit (ulimit -f) the signal would end the program in the middle of
    // a write, leaving its temporary file; ignored, the write fails and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);
    // Fixed before any object exists: an upgrade may rename the executable while it runs.
    applicationTitle();
    // Only closing the main form ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    Application& application = Application::instance();
    try {
        // Before any window resolves a font.
        installFontAliases();
        for (const auto& step : creationSteps)
            step();
        if (!application.mainForm())
            throw Exception(QStringLiteral("The program has no main form"));
        application.mainForm()->show();
    } catch (...) {
        showStartupError();
        application.destroyObjects();
        return 1;
    }
    QApplication::exec();
    application.destroyObjects();
    return 0;
}
