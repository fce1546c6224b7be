#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QObject>
#include <QTest>

// Several Qt Test classes in one executable: each file registers its class, and ctest runs
// each class as its own test ("<executable> <class>"), so that a failure names the class.
struct TQtTestClass {
    std::string Name;
    std::function<std::unique_ptr<QObject>()> Make;
};

inline std::vector<TQtTestClass>& QtTestClasses() {
    static std::vector<TQtTestClass> classes;
    return classes;
}

#define ZR_REGISTER_QTEST(Class)                                                                   \
    static const bool kRegistered##Class = [] {                                                    \
        QtTestClasses().push_back({#Class, [] { return std::make_unique<Class>(); }});             \
        return true;                                                                               \
    }()
