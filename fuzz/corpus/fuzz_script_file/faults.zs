module ZUNOTempScan
setup locked size 9000 7000
fault garbage "Get TempCurr" "hot;cold" times 3
fault busy "Get Intensity" until 30
at 120.5 stop
new sample s1 name "Lysozyme \"A\"" conc 25
expect control QVPModScan(2) = "visible enabled"
cell QVSScan 1 2 -1.5e3
