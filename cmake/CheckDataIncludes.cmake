# Run as a build step of dorvika_data (cmake -DDIR=src/data -DSTAMP=file -P this): fails when a
# file of the data module includes a window, the ui layer, the report preview or designer, or Qt
# Widgets. The data module sits under the windows; what it needs from them it asks through a
# function they give (see data/BusyNotice.h).
file(GLOB files ${DIR}/*.h ${DIR}/*.cpp)
set(forbidden
  "\"(app|stock|documents|retail|reports)/"
  "\"platform/ui/"
  "\"platform/report/(Preview|Designer)\\.h\""
  "\"ui_[A-Za-z_0-9]+\\.h\""
  "<(QtWidgets|QtPrintSupport)(/[A-Za-z]+)?>"
  "<Q(Widget|MessageBox|Application|Dialog|MainWindow|Label|PushButton|LineEdit|ComboBox|TableView|AbstractButton|Menu|Action|Printer|PrintDialog)>")
set(found "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    foreach(pattern IN LISTS forbidden)
      if(line MATCHES "${pattern}")
        string(APPEND found "\n  ${f}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The data module includes what lies above it (windows, ui layer, widgets):${found}")
endif()
file(TOUCH ${STAMP})
