// The engine's start-up switches as the program adds them to the user's own: each once, the
// user's value kept or replaced as the switch's rule says, quoted values kept whole.

#include "viewer/engine_switches.h"

#include <QTest>

using handbook::SwitchRule;
// Lets the rule travel through a test data column: addColumn and QFETCH hold a value by its
// meta-type.
Q_DECLARE_METATYPE(SwitchRule)

class TestEngineSwitches final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the user's variable, the switch to add with its rule, and the whole variable
    // expected afterwards. The order in which `row` streams its values must match the order of the
    // columns.
    void adds_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<SwitchRule>("rule");
        QTest::addColumn<QByteArray>("flags");
        const auto row = [](const char *title, const char *user, const char *name, const char *value,
                             SwitchRule rule, const char *flags) {
            // The title goes in as an argument because addRow takes a printf format; a percent
            // sign in a title would otherwise be read as one.
            QTest::addRow("%s", title)
                << QByteArray(user) << QByteArray(name) << QByteArray(value) << rule << QByteArray(flags);
        };
        constexpr auto unless = SwitchRule::UnlessGiven;
        constexpr auto always = SwitchRule::Always;
        constexpr auto list = SwitchRule::ListItem;
        row("to no switches", "", "--no-pings", "", unless, "--no-pings");
        row("after the user's", "--foo --bar=1", "--log-level", "3", unless, "--foo --bar=1 --log-level=3");
        row("user's value kept", "--log-level=0", "--log-level", "3", unless, "--log-level=0");
        row("same switch not twice", "--process-per-site", "--process-per-site", "", unless,
            "--process-per-site");
        // Names are compared whole, up to the equals sign, so a switch that merely begins with the
        // same letters does not count as given.
        row("a longer name is another switch", "--log-level-x=1", "--log-level", "3", unless,
            "--log-level-x=1 --log-level=3");
        // The user's copy is taken out of the middle and the new one goes to the end, while the
        // other switches keep their order.
        row("user's value replaced", "--a --proxy-server=http://proxy:8080 --b", "--proxy-server",
            "http://offline.invalid:1", always, "--a --b --proxy-server=http://offline.invalid:1");
        row("every one of the user's replaced", "--no-pings --x --no-pings", "--no-pings", "", always,
            "--x --no-pings");
        // The quotes go round the whole switch, not the value alone.
        row("value with spaces quoted", "", "--host-resolver-rules", "MAP * ~NOTFOUND", always,
            "\"--host-resolver-rules=MAP * ~NOTFOUND\"");
        row("user's quoted value kept whole", "\"--user-agent=a b\" --x", "--no-pings", "", unless,
            "\"--user-agent=a b\" --x --no-pings");
        row("list started", "--x", "--disable-features", "Audio", list, "--x --disable-features=Audio");
        row("list extended", "--disable-features=A,B", "--disable-features", "Audio", list,
            "--disable-features=A,B,Audio");
        row("list item not twice", "--disable-features=Audio,B", "--disable-features", "Audio", list,
            "--disable-features=Audio,B");
        // Items are compared between commas: "AudioX" contains "Audio" but is another item, so
        // "Audio" is still added.
        row("list item is a whole item", "--disable-features=AudioX", "--disable-features", "Audio", list,
            "--disable-features=AudioX,Audio");
        // With no items before it, the new one follows the equals sign directly, without a leading
        // comma.
        row("list switch without a value", "--disable-features", "--disable-features", "Audio", list,
            "--disable-features=Audio");
        row("white space of any kind", " \t--a\n\n--b  ", "--c", "", unless, "--a --b --c");
    }

    // The environment variable is both input and output here; setting it first keeps one row's
    // result out of the next.
    void adds()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(SwitchRule, rule);
        QFETCH(QByteArray, flags);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", user);
        handbook::addEngineSwitch(name, value, rule);
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
        // Again: nothing changes.
        handbook::addEngineSwitch(name, value, rule);
        // For the quoted row this second call meets the switch behind a quote mark and must still
        // recognise it, or a second copy would be added.
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    }

    // The engine splits the variable at white space outside double quotes, dropping the quotes.
    void splitsAsTheEngine_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QByteArrayList>("switches");
        QTest::addRow("empty") << QByteArray() << QByteArrayList {};
        QTest::addRow("spaces only") << QByteArray("   ") << QByteArrayList {};
        QTest::addRow("plain") << QByteArray("--a --b=1") << QByteArrayList { "--a", "--b=1" };
        QTest::addRow("quoted whole")
            << QByteArray("\"--r=MAP * x\" --b") << QByteArrayList { "--r=MAP * x", "--b" };
        QTest::addRow("quoted value") << QByteArray("--r=\"MAP * x\"") << QByteArrayList { "--r=MAP * x" };
        // An open quote runs to the end of the text, so the space stays inside the last switch.
        QTest::addRow("quote never closed") << QByteArray("--a \"--b c") << QByteArrayList { "--a", "--b c" };
    }

    void splitsAsTheEngine()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QByteArrayList, switches);
        QCOMPARE(handbook::splitEngineSwitches(flags), switches);
    }
};

// The tests need only an environment variable and byte arrays, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(TestEngineSwitches)
#include "tst_engine_switches.moc"
