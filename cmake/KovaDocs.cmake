# Reference documentation: `cmake --build BUILD --target docs` writes HTML from the public
# headers into BUILD/docs/html with doxygen, a documentation-only tool. Without doxygen there
# is no docs target, and the docs.reference test says it is skipped.
find_program(KOVA_DOXYGEN doxygen)
set(KOVA_DOCS_DIR ${PROJECT_BINARY_DIR}/docs)
file(GLOB KOVA_DOCS_HEADERS CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/base/*.h ${PROJECT_SOURCE_DIR}/ui/*.h ${PROJECT_SOURCE_DIR}/platform/pm*.h)
list(JOIN KOVA_DOCS_HEADERS " " KOVA_DOCS_INPUT)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${KOVA_DOCS_DIR}/Doxyfile @ONLY)
if(KOVA_DOXYGEN)
    add_custom_target(docs
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${KOVA_DOCS_DIR}/html ${KOVA_DOCS_DIR}/warnings.log
        COMMAND ${KOVA_DOXYGEN} ${KOVA_DOCS_DIR}/Doxyfile
        DEPENDS ${KOVA_DOCS_HEADERS} ${PROJECT_SOURCE_DIR}/docs/Doxyfile.in
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Reference documentation in ${KOVA_DOCS_DIR}/html"
        VERBATIM)
endif()
