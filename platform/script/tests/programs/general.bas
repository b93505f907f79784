' Every statement form in one program.
Rem a remark
// and a comment
Dim total, names(2), grid(1, 1)

Function Fact(ByVal n)
  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function

Sub Swap(ByRef a, ByRef b)
  Dim t
  t = a: a = b: b = t
End Sub

Function Classify(x)
  Select Case x
    Case Is < 0
      Classify = "negative"
    Case 0
      Classify = "zero"
    Case 1 To 9, 10
      Classify = "small"
    Case Else
      Classify = "large"
  End Select
End Function

names(0) = "a" : names(1) = "b" : names(2) = "c"
For Each n In names
  total = total & n
Next
For i = 10 To 1 Step -2
  If i = 4 Then Exit For
  grid(i Mod 2, 0) = i
Next i
x = 1 : y = 2
Swap x, y
Do While x < 100
  x = x * 2
  If x > 50 Then Exit Do
Loop
Do
  y = y + 1
Loop Until y >= 5
While y > 0
  y = y - 1
Wend
sText = "He said ""hi""" & _
    " twice"
msg = Classify(-3) & Classify(0) & Classify(7) & Classify(99)
ok = Not (x = 0) And (y = 0 Or False) Xor False
r = Fact(5) + Len(sText) + UBound(Split("a,b", ",")) + 2 ^ 3 - 7 \ 2 + 7 Mod 3
ShowMessage "done " & r
