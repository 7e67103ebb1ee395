// The window under a real window manager on X: with the manager's frame the
// window is as large as stored, measured from the X server's own frame window.
// Runs through with-window-manager.sh, which starts the display and the manager.
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "CellForm.h"
#include "LayerPanel.h"

using trevolin::TForm1;

namespace {

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Whether a window manager has announced itself on the root window.
bool WindowManagerRuns() {
  xcb_connection_t* connection = Connection();
  static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
  const TReply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName),
                            nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const TReply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                             nullptr),
      &std::free);
  return property && xcb_get_property_value_length(property.get()) > 0;
}

// The window that holds window on the screen: its frame, if a manager framed it.
xcb_window_t OutermostWindow(xcb_window_t window) {
  xcb_connection_t* connection = Connection();
  for (;;) {
    const TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree || tree->parent == tree->root) return window;
    window = tree->parent;
  }
}

// The outer size of an X window, its border included.
QSize OuterSize(xcb_window_t window) {
  xcb_connection_t* connection = Connection();
  const TReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
      &std::free);
  if (!geometry) return {};
  return {geometry->width + 2 * geometry->border_width,
          geometry->height + 2 * geometry->border_width};
}

}  // namespace

class TOuterSizeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void framedWindowIsStoredSizeOutside();
};

void TOuterSizeTest::initTestCase() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QTRY_VERIFY2_WITH_TIMEOUT(WindowManagerRuns(), "no window manager on the display", 30000);
}

void TOuterSizeTest::framedWindowIsStoredSizeOutside() {
  TForm1 form;
  form.B_stop->click();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
  const auto window = static_cast<xcb_window_t>(form.winId());
  // The manager frames the window: its frame is a window of its own.
  QTRY_VERIFY_WITH_TIMEOUT(OutermostWindow(window) != window, 10000);
  QTRY_COMPARE_WITH_TIMEOUT(OuterSize(OutermostWindow(window)), QSize(734, 455), 10000);
  QVERIFY(form.width() < 734 && form.height() < 455);
  QCOMPARE(form.frameGeometry().size(), QSize(734, 455));
  // The controls keep their places inside.
  QCOMPARE(form.ZeichenPanel->geometry(), QRect(8, 9, 404, 404));
  // A size the user gives stays: the fit follows the frame only.
  form.resize(800, 520);
  QTRY_COMPARE_WITH_TIMEOUT(form.size(), QSize(800, 520), 10000);
  QTest::qWait(200);
  QCOMPARE(form.size(), QSize(800, 520));
}

QTEST_MAIN(TOuterSizeTest)
#include "OuterSizeTest.moc"
