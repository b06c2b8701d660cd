# One static library per layer of cmake/Layers.cmake (korsavia_<layer>), each linked to the
# layers of the rank just below it, so a library sees its own layer and every lower one and
# nothing else. korsavia_engine names the whole engine (the top layer and, through it, all).
#
# The link enforces the order as the include check does: for every layer below the top, a
# check program (korsavia_<layer>_layercheck) links the whole layer library with the lower
# ones, so a call from a layer into a higher or a sibling layer leaves a symbol no library
# it may use defines, and the build fails.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(KORSAVIA_ENGINE_LIBRARIES "")
set(previous_rank "")
set(previous_libraries "")
set(current_libraries "")
foreach(entry ${KORSAVIA_LAYERS})
    korsavia_layer_fields("${entry}" name rank folders)
    if(NOT rank STREQUAL previous_rank)
        set(previous_libraries ${current_libraries})
        set(current_libraries "")
        set(previous_rank ${rank})
    endif()
    set(sources "")
    foreach(folder ${folders})
        file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
        list(APPEND sources ${folder_sources})
    endforeach()
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
    set(library korsavia_${name})
    add_library(${library} STATIC ${sources})
    target_include_directories(${library} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${library} PRIVATE ${KORSAVIA_WARNINGS})
    target_compile_definitions(${library} PUBLIC GL_GLEXT_PROTOTYPES)
    target_link_libraries(${library} PUBLIC ${previous_libraries} ${KORSAVIA_EXTERNAL_LIBRARIES})
    list(APPEND current_libraries ${library})
    list(APPEND KORSAVIA_ENGINE_LIBRARIES ${library})
endforeach()

add_library(korsavia_engine INTERFACE)
target_link_libraries(korsavia_engine INTERFACE ${current_libraries})

foreach(library ${KORSAVIA_ENGINE_LIBRARIES})
    if(library IN_LIST current_libraries)
        continue()                               # the top layer: the program links it whole
    endif()
    set(check ${library}_layercheck)
    add_executable(${check} ${CMAKE_SOURCE_DIR}/cmake/LayerCheckMain.cpp)
    target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endforeach()
