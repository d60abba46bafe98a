// The main window comes back where the user left it; photos named on the command line
// arrive in the local list.
#include "app/AppDelegate.h"
#include "metadata/LensWindow.h"
#include "batch/SidecarMerges.h"
#include "browser/AboutWindow.h"
#include "browser/MainWindowController.h"
#include "platform/core/Workspace.h"
#include "shell/PreferencesWindow.h"
#include "shell/core/Settings.h"
#include "shell/core/WindowPlacement.h"
#include "support/AppDriver.h"
#include "support/JobWait.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowGeometry : public ::testing::Test {
  protected:
    void SetUp() override {
        clearUserDefaults();
        Workspace::setUrlOpener([](const QUrl &) { return true; });
    }
    void TearDown() override { Workspace::setUrlOpener({}); }

    static std::unique_ptr<AppDelegate> launch() {
        auto d = std::make_unique<AppDelegate>();
        d->launch();
        return d;
    }
    static QRect screenArea(AppDelegate &d) { return d.window->screen()->availableGeometry(); }
};

} // namespace

TEST_F(WindowGeometry, FirstLaunchCentresTheWindowOnTheScreen) {
    auto d = launch();
    const QRect area = screenArea(*d);
    const QRect frame = d->window->geometry();
    EXPECT_TRUE(area.contains(frame));
    EXPECT_EQ(frame.size(), kMainWindowDefaultSize.boundedTo(area.size()));
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
    EXPECT_TRUE(storedMainWindowGeometry(*userDefaults()).isEmpty());
}

TEST_F(WindowGeometry, ClosingKeepsTheSizeAndPlaceForTheNextLaunch) {
    // The least the window takes: never smaller than the default least, wider where its
    // bars need it.
    const auto [area, size] = [] {
        auto d = launch();
        return std::pair(screenArea(*d), d->window->minimumSize());
    }();
    EXPECT_EQ(size.boundedTo(kMainWindowMinimumSize.boundedTo(area.size())),
              kMainWindowMinimumSize.boundedTo(area.size()));
    const QRect chosen(area.topLeft() + QPoint(10, 20), size);
    {
        auto d = launch();
        d->window->setGeometry(chosen);
        ASSERT_EQ(d->window->geometry(), chosen);
        d->window->close(); // as the title bar's close button or File ▸ Quit does
    }
    EXPECT_FALSE(storedMainWindowGeometry(*userDefaults()).isEmpty());
    auto next = launch();
    EXPECT_EQ(next->window->geometry(), chosen);
}

TEST_F(WindowGeometry, QuitFromTheMenuKeepsTheGeometryToo) {
    QRect chosen;
    {
        auto d = launch();
        QAction *quit = d->window->findChild<QAction *>("quitMenuItem");
        ASSERT_NE(quit, nullptr);
        const QRect area = screenArea(*d);
        chosen =
            QRect(area.topLeft() + QPoint(30, 40), d->window->minimumSize().boundedTo(area.size()));
        d->window->setGeometry(chosen);
        quit->trigger();
        EXPECT_FALSE(d->window->isVisible());
    }
    ASSERT_FALSE(storedMainWindowGeometry(*userDefaults()).isEmpty());
    auto next = launch();
    EXPECT_EQ(next->window->geometry(), chosen);
}

TEST_F(WindowGeometry, AStoredValueThatIsNoGeometryGivesTheFirstLaunchPlace) {
    userDefaults()->setValue(QLatin1String(SettingsKey::MainWindowGeometry),
                             QByteArray("not a geometry"));
    auto d = launch();
    const QRect area = screenArea(*d);
    EXPECT_TRUE(area.contains(d->window->geometry()));
    EXPECT_EQ(d->window->size(), kMainWindowDefaultSize.boundedTo(area.size()));
}

TEST_F(WindowGeometry, PhotosNamedAtLaunchArriveInTheLocalList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = copyFixture("St James Park.jpg", dir.path());
    const QString video = copyFixture("clip.mp4", dir.path());
    ASSERT_FALSE(photo.isEmpty());
    ASSERT_FALSE(video.isEmpty());
    auto d = launch();
    d->openLaunchPaths({photo, video, dir.path() + "/missing.jpg"});
    ASSERT_TRUE(waitForJobs(*d));
    QStringList paths;
    for (const IKImageItemPtr &item : d->localLists().localPhotoItemArray)
        paths << item->filePath;
    EXPECT_EQ(paths, (QStringList{photo, video}));
    EXPECT_TRUE(drive(*d).find("leftphotoScrView")->isVisible());
    EXPECT_FALSE(drive(*d).find("leftTipView")->isVisible());
    // The missing one is named, not silently dropped.
    auto *alert = d->window->findChild<QWidget *>("importProblemsAlert");
    ASSERT_NE(alert, nullptr);
}

// Secondary windows open over the main window wherever it stands, show their whole title,
// and Esc closes those with a Cancel as Cancel does.
TEST_F(WindowGeometry, SecondaryWindowsOpenOverTheMainWindowAndEscCloses) {
    auto d = launch();
    const QRect area = screenArea(*d);
    // The main window in the screen's top left corner, away from its centre.
    d->window->setGeometry(QRect(area.topLeft() + QPoint(10, 40), QSize(900, 640)));
    const QPoint over = d->window->frameGeometry().center();
    const auto centredOver = [&](QWidget *w) {
        const QRect g = w->frameGeometry();
        return area.contains(g) && std::abs(g.center().x() - over.x()) <= 2 &&
               std::abs(g.center().y() - over.y()) <= 2;
    };
    const auto showsItsTitle = [](QWidget *w) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        return w->width() >= QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 100;
    };

    d->mainWindowController().aboutWindow().ClickAbout();
    QWidget *about = drive(*d).find("aboutWindow");
    ASSERT_TRUE(about && about->isVisible());
    EXPECT_TRUE(centredOver(about)) << about->frameGeometry().center().x() << " " << over.x();
    EXPECT_TRUE(showsItsTitle(about));

    d->preferencesWindow().ShowPreferenceSetting();
    QWidget *preferences = drive(*d).find("preferenceWindow");
    ASSERT_TRUE(preferences && preferences->isVisible());
    EXPECT_TRUE(showsItsTitle(preferences));
    EXPECT_LE((preferences->geometry().center() - d->window->geometry().center()).manhattanLength(),
              4);
    QApplication::setActiveWindow(preferences);
    QTest::keyClick(preferences, Qt::Key_Escape);
    EXPECT_FALSE(preferences->isVisible());

    d->sidecarMerges().WriteXMPMetadataToPhotosAction();
    QWidget *xmp = drive(*d).find("writeXmpWindow");
    ASSERT_TRUE(xmp && xmp->isVisible());
    EXPECT_TRUE(centredOver(xmp));
    EXPECT_TRUE(showsItsTitle(xmp));
    QApplication::setActiveWindow(xmp);
    QTest::keyClick(xmp, Qt::Key_Escape);
    EXPECT_FALSE(xmp->isVisible());

    d->lensWindow().ShowCameLensModel();
    QWidget *lens = drive(*d).find("changelensWindow");
    ASSERT_TRUE(lens && lens->isVisible());
    EXPECT_TRUE(centredOver(lens));
    EXPECT_TRUE(showsItsTitle(lens));
    QApplication::setActiveWindow(lens);
    QTest::keyClick(lens, Qt::Key_Escape);
    EXPECT_FALSE(lens->isVisible());

    // Every other window and dialog with a title shows it whole too.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->windowTitle().isEmpty() || (type != Qt::Window && type != Qt::Dialog))
            continue;
        const bool was = w->isVisible();
        w->show();
        EXPECT_TRUE(showsItsTitle(w)) << w->objectName().toStdString() << ": "
                                      << w->windowTitle().toStdString();
        if (!was)
            w->hide();
    }
}
