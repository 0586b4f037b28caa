#pragma once
#include "app/Form.h"
#include "app/FormHandlers.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <new>
#include <type_traits>
#include <vector>

// The application object: it creates the program's long-lived objects (forms and data
// modules) into their global instances, keeps them for the whole run, and destroys them
// when the run ends, the most recently created first.
class Application {
public:
    static Application& instance();

    // Creates a T into its global instance. The pointer is stored BEFORE T's constructor
    // runs, so code run while the object is being built already finds it; when the
    // constructor throws, the instance is set back to null and the error goes on.
    // The first Form created becomes the main form; every later window is owned by it
    // (it stays in front of the main form and has no taskbar entry of its own). A form's
    // OnCreate runs once the object is built. The instance must outlive the application
    // object's objects: it is set back to null when its object is destroyed.
    template <typename T, typename... Args>
    void createForm(T*& instance, Args&&... args);

    Form* mainForm() const { return mainForm_; }

    // Destroys the created objects, the most recently created first.
    void destroyObjects();

private:
    Application() = default;
    void adoptWindow(QWidget* window);

    std::vector<std::function<void()>> destroyers_;
    Form* mainForm_ = nullptr;
};

template <typename T, typename... Args>
void createForm(T*& instance, Args&&... args)
{
    Application::instance().createForm(instance, std::forward<Args>(args)...);
}

// Runs the program: ignores SIGXFSZ, so that a write beyond the file size limit fails with
// an error, creates the QApplication (unless one exists), fixes the application title,
// installs the font aliases (FontAliases.h), runs the creation steps in order (each a
// createForm call), shows the main form, runs the event loop until the main form is
// closed, destroys the objects and returns 0.
// An error that escapes the start-up is shown in a box captioned "Application Error"
// (see startupErrorText); the objects created so far are destroyed, no window is shown,
// and the result is 1.
int runApplication(int& argc, char** argv, const std::vector<std::function<void()>>& creationSteps);

// "Exception <class> in module <module> at <offset>." line break, the message with a final
// "." unless it has one, line break. The offset into the module is in upper-case hexadecimal,
// 8 digits, or 16 where 8 do not hold it.
QString startupErrorText(const QString& className, const QString& module, quintptr offset, const QString& message);

template <typename T, typename... Args>
void Application::createForm(T*& instance, Args&&... args)
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* memory = ::operator new(sizeof(T));
    instance = static_cast<T*>(memory);
    try {
        ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        instance = nullptr;
        ::operator delete(memory);
        throw;
    }
    T* object = instance;
    if constexpr (std::is_base_of_v<QObject, T>) {
        // Qt may already have destroyed a window together with its owner.
        destroyers_.push_back([&instance, alive = QPointer<T>(object)] {
            delete alive.data();
            instance = nullptr;
        });
    } else {
        destroyers_.push_back([&instance, object] {
            delete object;
            instance = nullptr;
        });
    }
    if constexpr (std::is_base_of_v<FormHandlers, T>) {
        if constexpr (std::is_base_of_v<QWidget, T>)
            adoptWindow(object);
        FormHandlers::run(object->OnCreate);
    }
}
