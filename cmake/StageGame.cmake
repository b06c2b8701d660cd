# Copies the authored game folder SOURCE into TARGET. Data is refreshed every time; the two
# settings files are copied only when the target has none yet.
file(MAKE_DIRECTORY ${TARGET})
if(EXISTS ${SOURCE}/Data)
    file(COPY ${SOURCE}/Data DESTINATION ${TARGET})
endif()
foreach(settings config.cfg Actions.cfg)
    if(EXISTS ${SOURCE}/${settings} AND NOT EXISTS ${TARGET}/${settings})
        file(COPY ${SOURCE}/${settings} DESTINATION ${TARGET})
    endif()
endforeach()
