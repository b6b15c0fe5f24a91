# Fails when a translation is behind the sources: lupdate, run over a copy of
# each translations/*.ts, finds a text that is not in it yet, or the file holds
# a text not translated yet (unfinished) or one the sources no longer have.
#   cmake -DLUPDATE=... -DSOURCE_DIR=... -DWORK_DIR=... -P CheckTranslations.cmake
file(GLOB ts_files "${SOURCE_DIR}/translations/*.ts")
if(NOT ts_files)
  message(FATAL_ERROR "no translations in ${SOURCE_DIR}/translations")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failed FALSE)
foreach(ts IN LISTS ts_files)
  get_filename_component(name "${ts}" NAME)
  set(copy "${WORK_DIR}/${name}")
  file(COPY_FILE "${ts}" "${copy}")
  execute_process(
    COMMAND "${LUPDATE}" -locations none -no-obsolete -extensions cpp,h -I "${SOURCE_DIR}"
            "${SOURCE_DIR}/core" "${SOURCE_DIR}/ui" "${SOURCE_DIR}/app" -ts "${copy}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  message("${name}: ${out}${err}")
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${name}: lupdate failed (${rc})")
    set(failed TRUE)
  endif()
  if(NOT out MATCHES "Found [0-9]+ source text\\(s\\) \\(0 new and")
    message(SEND_ERROR "${name}: the sources hold texts the translation does not have yet; run "
                       "'cmake --build build --target update_translations' and translate them")
    set(failed TRUE)
  endif()
  file(READ "${copy}" content)
  string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation type=\"(unfinished|vanished|obsolete)\"" open "${content}")
  if(open)
    string(REPLACE ";" "\n" open "${open}")
    message(SEND_ERROR "${name}: texts not translated, or no longer in the sources:\n${open}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the translations are not complete")
endif()
