/*
 * Checks how the main window's twelve rule fields travel to and from the settings file in a fresh
 * configuration directory. It covers the defaults when there is no file, the order the keys are
 * written in, an emptied field that must stay empty, defaults for keys the file lacks, and a save
 * refused by the file's permissions. Each test makes the window, ends it so that it writes the
 * file, and makes it again to read the file back.
 */
#include <filesystem>

#include <sys/stat.h>

#include "settings/Settings.h"
#include "tests/app/qt/FormFixture.h"
#include "tests/common/QtTestMain.h"

namespace {

// The keys of the settings file in the order they stand in it.
QStringList KeysInOrder(const std::string& ini) {
    QStringList keys;
    for (const QString& line : QString::fromStdString(ReadBytes(ini)).split('\n')) {
        // Any line with text before an '=' holds a key. The section header and blank lines have no
        // '=', and a line starting with '=' gives eq 0, so all of these are skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) {
            keys << line.left(eq);
        }
    }
    return keys;
}

QStringList FieldTexts(const TForm1Window& form) {
    QStringList texts;
    for (const QLineEdit* edit : form.RuleEdits()) {
        texts << edit->text();
    }
    return texts;
}

} // namespace

class TSettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void WithoutAFileTheDefaultsAndTheFirstExitWritesEveryKey() {
        TFormFixture f;
        QCOMPARE(FieldTexts(*f.Window), QStringList({"$#$", "", ".html", "$#$", "", "$#$", "",
                                                     "$#$", "", ".html", ".html", ".html"}));
        const std::string ini = f.Dir / ("config/" + IniFileName);
        f.Destroy();
        // The key order is fixed and is not the numeric order of the names.
        QCOMPARE(KeysInOrder(ini),
                 QStringList({"name1", "name4", "name6", "name8", "name2", "name5", "name7",
                              "name9", "name3", "name10", "name11", "name12"}));
    }

    void AnEmptiedFieldComesBackEmpty() {
        TFormFixture f;
        // An empty text must be saved as empty and read back as empty, not replaced by the field's
        // default.
        f.SetRule(1, "");
        f.SetRule(3, "中文.htm");
        f.Destroy();
        f.Create();
        QCOMPARE(f.Window->ui->Edit1->text(), QString());
        QCOMPARE(f.Window->ui->Edit3->text(), QStringLiteral("中文.htm"));
    }

    void APartialFileGivesDefaultsForTheRest() {
        TFormFixture f(false);
        f.Create();
        const std::string ini = f.Dir / ("config/" + IniFileName);
        f.Window.reset();
        f.Dir.Write("config/" + IniFileName, "[config]\r\nname4=four\r\nname12=\r\n");
        f.Create();
        // name4 fills the fourth field. name12, present but empty, leaves the last field empty
        // instead of giving it its default. Every key the file lacks keeps its default.
        QCOMPARE(FieldTexts(*f.Window), QStringList({"$#$", "", ".html", "four", "", "$#$", "",
                                                     "$#$", "", ".html", ".html", ""}));
    }

    void ARefusedWriteShowsOneErrorBoxAndShutdownGoesOn() {
        TFormFixture f;
        const std::string ini = f.Dir / ("config/" + IniFileName);
        f.Destroy();
        const std::string before = ReadBytes(ini);
        f.Create();
        f.SetRule(1, "changed");
        ::chmod(ini.c_str(), 0444);
        f.Destroy();
        QCOMPARE(f.Dialogs.Errors(), QStringList({QStringLiteral("Unable to write to ") +
                                                  QString::fromStdString(IniFileName) + "."}));
        // The failed save leaves the file byte for byte as the first shutdown wrote it.
        QCOMPARE(ReadBytes(ini), before);
    }
};

ZR_REGISTER_QTEST(TSettingsWindowTest);
#include "SettingsWindowTest.moc"
