Function F(a
  x = (1 +
  If x Then
End Function
For i = 1 To
Next
Sub S()
  y = "open
  Exit For
End Sub
z = Unknown(1) @ 2
