// The window under a real window manager on X: with the manager's frame the
// window is as large as stored, measured from the X server's own frame window.
// Runs through with-window-manager.sh, which starts the display and the manager.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "CellForm.h"
#include "LayerPanel.h"

using trevolin::TForm1;

namespace {

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

// How long the window manager may take to answer, on a machine busy with other work.
constexpr int kDeadlineMs = 60000;
// A size counts as settled when this many polls in a row, kPollMs apart, find it.
constexpr int kSettledPolls = 5;
constexpr int kPollMs = 50;

xcb_connection_t* Connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t Atom(const char* name) {
  xcb_connection_t* connection = Connection();
  const TReply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
          nullptr),
      &std::free);
  return atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of window's property name of type, at most count; none while
// the property is not set.
std::vector<std::uint32_t> Property(xcb_window_t window, const char* name, xcb_atom_t type,
                                    std::uint32_t count) {
  const xcb_atom_t atom = Atom(name);
  if (atom == XCB_ATOM_NONE) return {};
  xcb_connection_t* connection = Connection();
  const TReply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, atom, type, 0, count),
                             nullptr),
      &std::free);
  if (!property || property->format != 32) return {};
  const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
  return {items, items + xcb_get_property_value_length(property.get()) / 4};
}

xcb_window_t Root() {
  return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

// Whether a window manager has announced itself on the root window.
bool WindowManagerRuns() {
  return !Property(Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1).empty();
}

// The widths of the frame the manager put round window, once it has told them.
std::optional<QMargins> FrameExtents(xcb_window_t window) {
  const std::vector<std::uint32_t> extents =
      Property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
  if (extents.size() != 4) return std::nullopt;
  return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                  static_cast<int>(extents[1]), static_cast<int>(extents[3]));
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

// expected once measure() has given it kSettledPolls times in a row, else the
// last size measured at the deadline: the manager answers a window's requests
// when it gets to them, and may change its frame more than once on the way.
template <class TMeasure>
QSize SettledSize(TMeasure measure, const QSize& expected) {
  QDeadlineTimer deadline(kDeadlineMs);
  QSize last = measure();
  for (int inARow = last == expected ? 1 : 0; inARow < kSettledPolls && !deadline.hasExpired();) {
    QTest::qWait(kPollMs);
    last = measure();
    inARow = last == expected ? inARow + 1 : 0;
  }
  return last;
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
  QTRY_VERIFY2_WITH_TIMEOUT(WindowManagerRuns(), "no window manager on the display", kDeadlineMs);
}

void TOuterSizeTest::framedWindowIsStoredSizeOutside() {
  TForm1 form;
  form.B_stop->click();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form, kDeadlineMs));
  const auto window = static_cast<xcb_window_t>(form.winId());
  // The manager frames the window: its frame is a window of its own, whose
  // widths it tells on the window.
  QTRY_VERIFY_WITH_TIMEOUT(OutermostWindow(window) != window, kDeadlineMs);
  QTRY_VERIFY_WITH_TIMEOUT(FrameExtents(window).has_value(), kDeadlineMs);
  const auto outer = [window] { return OuterSize(OutermostWindow(window)); };
  QCOMPARE(SettledSize(outer, QSize(734, 455)), QSize(734, 455));
  QTRY_COMPARE_WITH_TIMEOUT(form.frameGeometry().size(), QSize(734, 455), kDeadlineMs);
  QVERIFY(form.width() < 734 && form.height() < 455);
  // The controls keep their places inside.
  QCOMPARE(form.ZeichenPanel->geometry(), QRect(8, 9, 404, 404));
  // A size the user gives stays, as the fit follows the frame only: the frame
  // takes the new size and keeps it, and so does the window.
  const QMargins frame = *FrameExtents(window);
  form.resize(800, 520);
  const QSize framed = QSize(800, 520).grownBy(frame);
  QCOMPARE(SettledSize(outer, framed), framed);
  QCOMPARE(SettledSize([&form] { return form.size(); }, QSize(800, 520)), QSize(800, 520));
}

QTEST_MAIN(TOuterSizeTest)
#include "OuterSizeTest.moc"
