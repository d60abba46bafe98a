#pragma once

#include <QCoreApplication>
#include <QList>

class AppServices;
class QWidget;

// The About window and the maker's web pages that Help opens.
class AboutWindow {
    Q_DECLARE_TR_FUNCTIONS(AboutWindow)
  public:
    explicit AboutWindow(AppServices &services);
    ~AboutWindow();

    void buildAboutWindow();
    // The window, centred over the main window.
    void ClickAbout();
    // The guide, the video guides and the support page, in the browser.
    void CLICkProductGuide();
    void ClickProductVideoGuide();
    void CLICkSupport();

  private:
    AppServices &app;
    QWidget *aboutWindow = nullptr;
    QList<QWidget *> ownWindows; // the windows built without a parent
};
