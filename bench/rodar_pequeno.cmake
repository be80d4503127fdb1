# Runs one benchmark at its small size, for CTest: cmake -DPROGRAMA=<exe> -DRAZOES=<n>
# [-DARGUMENTOS=<arg;...>] -P rodar_pequeno.cmake. Passes when the program ends with status 0
# and prints at least RAZOES ratios ("1.23x"); the figures themselves are not judged.
set(ENV{COLETOR_BENCH_PEQUENO} 1)
execute_process(COMMAND "${PROGRAMA}" ${ARGUMENTOS} RESULT_VARIABLE resultado OUTPUT_VARIABLE saida
                ERROR_VARIABLE erros)
message("${saida}${erros}")
if(NOT resultado STREQUAL "0")
    message(FATAL_ERROR "${PROGRAMA} terminou com ${resultado}")
endif()
string(REGEX MATCHALL "[0-9]+\\.[0-9][0-9]x" razoes "${saida}${erros}")
list(LENGTH razoes impressas)
if(impressas LESS RAZOES)
    message(FATAL_ERROR "${PROGRAMA} imprimiu ${impressas} razões de ${RAZOES}")
endif()
