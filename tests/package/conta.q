* O quintera instalado roda um script pequeno: contas, texto, um laço e a voz.
seja a (2+3)
escreve "Dois mais três: " a
seja $linha ""
seja i 1
enquanto i <= 3
  concatena $linha i
  soma i 1
fim enquanto
escreve "Contei: " $linha
