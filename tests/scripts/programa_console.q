* Um programa de linha de comando com os três canais: ENVIACMD manda linhas e
* LE CONSOLE lê, sem esperar, o que ele escreveu (a saída, depois os erros).
seja q CRLF
* Sem programa nenhum, mandar não é erro e não há nada para ler.
enviacmd "echo ninguém"
le console v
escreve "sem programa: [" v "]"
executa "sh" &&&
* As linhas vão com LF: com CR LF o shell guardaria o CR no fim de x.
enviacmd "x=ola"
enviacmd "echo ${#x}; echo > pronto"
chama @ESPERA
le console v
substitui v q "|"
escreve "tamanho: [" v "]"
* A saída vem antes dos erros, mesmo escrita depois; os acentos chegam inteiros.
enviacmd "echo 'não achei' >&2; echo 'então'; echo > pronto"
chama @ESPERA
le console v
substitui v q "|"
escreve "saída e erros: [" v "]"
* Só erros: o texto deles e uma quebra de linha.
enviacmd "echo só-erro >&2; echo > pronto"
chama @ESPERA
le console v
substitui v q "|"
escreve "só erros: [" v "]"
* Lido tudo, a leitura seguinte volta vazia na hora.
le console v
escreve "nada esperando: [" v "]"
* O shell sai antes de ler a linha seguinte; mandar a um programa que saiu não é erro.
enviacmd "exit"
enviacmd "echo depois do fim"
le console v
escreve "depois do fim: [" v "]"
termina
* Espera o shell criar o arquivo pronto (no máximo uns dez segundos).
@ESPERA
seja n 0
@OLHA
existe e "pronto"
se e = "1" desvia @CHEGOU
soma n 1
se n > 200 retorna
espera ms 50
desvia @OLHA
@CHEGOU
remove "pronto"
retorna
