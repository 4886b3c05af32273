# Fails when PROGRAM defines a function of HOOKS, the library of test hooks
# (its global functions in namespace platform), or does not define KNOWN.
#   cmake -DNM=nm -DHOOKS=libplatform_test_server.a -DPROGRAM=gloamtest
#         -DKNOWN=platform::ConnectSocket -P no_test_hooks.cmake
foreach(input IN ITEMS NM HOOKS PROGRAM KNOWN)
    if(NOT ${input})
        message(FATAL_ERROR "no_test_hooks.cmake needs -D${input}=...")
    endif()
endforeach()

# The symbols `file` defines, demangled, one per line; a leading newline so
# that every line starts with one.
function(defined_symbols file out)
    execute_process(COMMAND ${NM} -C --defined-only ${file}
        OUTPUT_VARIABLE symbols ERROR_VARIABLE problem RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${NM} cannot read ${file}: ${problem}")
    endif()
    set(${out} "\n${symbols}" PARENT_SCOPE)
endfunction()

# The hooks, as "platform::Name": read from the library itself, so a hook
# added to it is checked without a list to keep. (Whole-text matches, as a
# demangled name may hold brackets, which CMake's lists do not split at.)
defined_symbols(${HOOKS} library)
string(REGEX MATCHALL "\n[0-9A-Fa-f]+ T platform::[A-Za-z0-9_]+\\(" entries "${library}")
set(hooks)
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\n[0-9A-Fa-f]+ T (platform::[A-Za-z0-9_]+)\\($" "\\1" name "${entry}")
    list(APPEND hooks ${name})
endforeach()
list(REMOVE_DUPLICATES hooks)
if(NOT hooks)
    message(FATAL_ERROR "no function in namespace platform found in ${HOOKS}")
endif()

defined_symbols(${PROGRAM} program)
string(FIND "${program}" " ${KNOWN}(" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${KNOWN} not found in ${PROGRAM}: its symbols cannot be read "
                        "(stripped?), so the absence of the hooks proves nothing")
endif()
set(found)
foreach(hook IN LISTS hooks)
    string(FIND "${program}" " ${hook}(" at)
    if(NOT at EQUAL -1)
        list(APPEND found ${hook})
    endif()
endforeach()
if(found)
    list(JOIN found ", " found)
    message(FATAL_ERROR "${PROGRAM} contains test hooks: ${found}")
endif()
list(JOIN hooks ", " hooks)
message(STATUS "${PROGRAM}: none of ${hooks}; ${KNOWN} present")
