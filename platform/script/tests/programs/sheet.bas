FUNCTION ForwardCalcs
SetUseAltData(bUseAltData)
Q.X = 2
Q.Total = M.Price * Q.Qty[1]

END FUNCTION

FUNCTION ReverseCalcs
SetUseAltData(bUseAltData)

END FUNCTION

FUNCTION Translations
SetUseAltData(bUseAltData)
a = 1
U.Width[1] = A.CompanyName(1) & S.Color

END FUNCTION

ForwardCalcs
