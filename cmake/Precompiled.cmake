# Precompiled headers. Qt's and GoogleTest's headers are most of what a
# window or test file costs to compile (a shell file takes 4 s, 2 s with
# them precompiled), so the window's library and every test executable start
# from a precompiled set. VELMORA_PCH=OFF builds without.

# The Qt headers the window's files include most.
set(VELMORA_WINDOW_PCH
  <QString> <QStringList> <QVariant> <QObject> <QTimer> <QCoreApplication>
  <QApplication> <QWidget> <QLabel> <QMenu> <QAction> <QSlider> <QTreeView>
  <QPainter> <QFont> <QColor> <QPixmap>
  <functional> <memory> <optional> <vector>)

# velmora_precompile_window(<target>): the window's set for <target>.
function(velmora_precompile_window target)
  if(VELMORA_PCH)
    target_precompile_headers(${target} PRIVATE ${VELMORA_WINDOW_PCH})
  endif()
endfunction()

# The headers every test can reach: GoogleTest and Qt Core.
set(VELMORA_TEST_PCH
  <gtest/gtest.h> <QString> <QStringList> <QByteArray> <QDir> <QFile> <QFileInfo>
  <QTemporaryDir> <QCoreApplication> <QElapsedTimer>
  <functional> <memory> <optional> <vector>)

# velmora_precompile_test(<target>): the tests' set, made once
# (velmora_test_pch) and used by every test executable. A test whose
# definitions make the compiler refuse it parses the same headers instead,
# which is slower but the same.
function(velmora_precompile_test target)
  if(NOT VELMORA_PCH)
    return()
  endif()
  if(NOT TARGET velmora_test_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/velmora_test_pch.cpp "// Holds the tests' precompiled headers.\n")
    add_library(velmora_test_pch OBJECT ${CMAKE_BINARY_DIR}/velmora_test_pch.cpp)
    target_link_libraries(velmora_test_pch PRIVATE Qt6::Core GTest::gtest GTest::gmock)
    target_precompile_headers(velmora_test_pch PRIVATE ${VELMORA_TEST_PCH})
  endif()
  target_precompile_headers(${target} REUSE_FROM velmora_test_pch)
endfunction()
