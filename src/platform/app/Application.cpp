#include "app/Application.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "app/Exception.h"
#include "app/MessageBox.h"

#include <QApplication>
#include <QFileInfo>

#include <cxxabi.h>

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

QString startupErrorText(const QString& className, const QString& module, const QString& message)
{
    return QStringLiteral("Exception %1 in module %2.\n%3%4\n")
        .arg(className, module, message, message.endsWith(u'.') ? QString() : QStringLiteral("."));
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

void showStartupError()
{
    messagebox::showError(QStringLiteral("Application Error"),
                          startupErrorText(currentExceptionClassName(), QFileInfo(executablePath()).fileName(),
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
