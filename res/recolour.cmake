# cmake -DIN=<svg> -DOUT=<svg> -DCOLOUR=<#RRGGBB> -P recolour.cmake: the drawing with its
# placeholder colour #FF00FF replaced.
file(READ ${IN} drawing)
string(REPLACE "#FF00FF" "${COLOUR}" drawing "${drawing}")
file(WRITE ${OUT} "${drawing}")
