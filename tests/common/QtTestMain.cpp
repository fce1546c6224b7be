// The main of a Qt Test executable:
//   <test> CLASS [QTEST-ARGS...]        runs one registered class
//   <test>                              runs every class in turn
//   <test> --expect-classes NAME...     fails unless exactly these classes are registered
//                                       (the build checks that ctest knows every class)

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "tests/common/QtTestMain.h"

namespace {

int ExpectClasses(int count, char** names) {
    std::set<std::string> expected(names, names + count);
    std::set<std::string> registered;
    for (const TQtTestClass& test : QtTestClasses()) {
        registered.insert(test.Name);
    }
    if (expected == registered) {
        return 0;
    }
    for (const std::string& name : registered) {
        if (expected.count(name) == 0) {
            std::fprintf(stderr, "test class %s is registered but has no file of its name\n",
                         name.c_str());
        }
    }
    for (const std::string& name : expected) {
        if (registered.count(name) == 0) {
            std::fprintf(stderr, "no test class %s is registered\n", name.c_str());
        }
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--expect-classes") {
        return ExpectClasses(argc - 2, argv + 2);
    }
    QApplication app(argc, argv);
    if (argc >= 2 && argv[1][0] != '-') {
        const auto& classes = QtTestClasses();
        const auto test = std::find_if(classes.begin(), classes.end(),
                                       [&](const TQtTestClass& c) { return c.Name == argv[1]; });
        if (test == classes.end()) {
            std::fprintf(stderr, "no test class %s\n", argv[1]);
            return 1;
        }
        const std::unique_ptr<QObject> object = test->Make();
        // Qt Test reads the program name first, then its own options.
        argv[1] = argv[0];
        return QTest::qExec(object.get(), argc - 1, argv + 1) == 0 ? 0 : 1;
    }
    int failed = 0;
    for (const TQtTestClass& test : QtTestClasses()) {
        const std::unique_ptr<QObject> object = test.Make();
        failed += QTest::qExec(object.get(), argc, argv) != 0;
    }
    return failed == 0 ? 0 : 1;
}
