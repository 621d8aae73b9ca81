* EXISTEPROG: um programa que roda, pelo nome do arquivo em qualquer caixa, e um
* que não existe; depois de terminar, ainda sem ninguém que o recolha, não conta.
executa "sh" &&&
enviacmd "cp /bin/sleep Dorme_Morventa && echo > pronto"
chama @ESPERA
* Fora do PATH, o programa da pasta atual roda como a área de trabalho o rodaria.
executa "Dorme_Morventa 1" &
existeprog "Dorme_Morventa" r
escreve "rodando: " r
existeprog "DORME_MORVENTA" r
escreve "em maiúsculas: " r
existeprog "Dorme" r
escreve "parte do nome: " r
existeprog "programa-que-não-existe" r
escreve "inexistente: " r
seja n 0
@TERMINOU
existeprog "dorme_morventa" r
se r = "0" desvia @FIM
soma n 1
se n > 200 desvia @FIM
espera ms 50
desvia @TERMINOU
@FIM
escreve "terminado: " r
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
