# Copies the authored game folder SOURCE into TARGET. Data is refreshed every time; the two
# settings files are copied only when the target has none yet. CP1251_TEXTS lists ("|"
# between) the files below SOURCE authored in UTF-8: CONVERTER writes each into TARGET in the
# game's code page.
file(MAKE_DIRECTORY ${TARGET})
if(EXISTS ${SOURCE}/Data)
    file(COPY ${SOURCE}/Data DESTINATION ${TARGET})
endif()
foreach(settings config.cfg Actions.cfg)
    if(EXISTS ${SOURCE}/${settings} AND NOT EXISTS ${TARGET}/${settings})
        file(COPY ${SOURCE}/${settings} DESTINATION ${TARGET})
    endif()
endforeach()
if(CP1251_TEXTS)
    string(REPLACE "|" ";" texts "${CP1251_TEXTS}")
    foreach(text ${texts})
        execute_process(COMMAND ${CONVERTER} ${SOURCE}/${text} ${TARGET}/${text}
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Converting ${text} to CP1251 failed")
        endif()
    endforeach()
endif()
