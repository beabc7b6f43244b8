cmake_minimum_required(VERSION 3.25)
# Fails when a library below the editor reaches Qt Widgets or PrintSupport:
# 1. no source outside src/editor and src/app includes their headers;
# 2. no such library (nor plimsor-cli) names them among its link libraries;
# 3. the built plimsor-cli binary does not load them.
set(widget_headers
  "QtWidgets" "QtPrintSupport" "QWidget" "QApplication" "QMainWindow" "QDialog" "QMenu" "QMenuBar" "QMessageBox"
  "QPushButton" "QLabel" "QLayout" "QBoxLayout" "QVBoxLayout" "QHBoxLayout" "QGridLayout" "QPrinter" "QPrintDialog"
  "QPrintPreviewWidget" "QPrintPreviewDialog" "QFileDialog" "QStyle" "QStyleFactory" "QToolBar" "QAction" "QScrollArea"
  "QListView" "QTreeView" "QAbstractItemView" "QGraphicsView" "QSlider" "QSpinBox" "QComboBox" "QLineEdit" "QCheckBox")
file(GLOB_RECURSE sources "${SRC_DIR}/*.h" "${SRC_DIR}/*.hpp" "${SRC_DIR}/*.cpp")
set(bad "")
foreach(f IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC_DIR}" "${f}")
  if(rel MATCHES "^(editor|app)/")
    continue()
  endif()
  file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" header "${line}")
    string(REGEX REPLACE "^(QtWidgets|QtPrintSupport)/.*" "\\1" first "${header}")
    if(first IN_LIST widget_headers OR header IN_LIST widget_headers)
      list(APPEND bad "${rel} includes <${header}>")
    endif()
  endforeach()
endforeach()

file(STRINGS "${LINK_REPORT}" links)
foreach(line IN LISTS links)
  if(line MATCHES "Widgets|PrintSupport")
    list(APPEND bad "link: ${line}")
  endif()
endforeach()

if(CLI AND EXISTS "${CLI}")
  execute_process(COMMAND ldd "${CLI}" OUTPUT_VARIABLE ldd_out RESULT_VARIABLE ldd_rc)
  if(ldd_rc EQUAL 0 AND ldd_out MATCHES "libQt6(Widgets|PrintSupport)")
    list(APPEND bad "plimsor-cli loads Qt Widgets or PrintSupport")
  endif()
endif()

if(bad)
  list(JOIN bad "\n  " msg)
  message(FATAL_ERROR "Layering broken: only src/editor and src/app may use Qt Widgets or PrintSupport:\n  ${msg}")
endif()
message(STATUS "Layering holds.")
